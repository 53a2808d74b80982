// The widgets that show the layer's windows under the desktop host, for
// tests and benchmarks that look at them or act on them as a user would.
#pragma once

#include "platform/types.h"

class QDialog;
class QMainWindow;
class QTextBrowser;
class QWidget;

namespace platform {

// Each is null when no desktop host is in use or nothing shows that handle.
QMainWindow* QtWindowOf(HWND hwnd);
QWidget* QtClientOf(HWND hwnd);           // the client area of a top-level window
QDialog* QtDialogOf(HWND dialog);         // a template dialog while it stands
QWidget* QtControlOf(HWND control);       // a control of such a dialog
QTextBrowser* QtHelpWindow();             // the help window, while it exists

}  // namespace platform
