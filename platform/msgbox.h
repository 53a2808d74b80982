#pragma once

#include "platform/types.h"

// A modal message box; gives IDOK, IDCANCEL, IDYES or IDNO. The owner takes
// no input while it stands.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags);

namespace platform {
// How many boxes the application asked for with MessageBox since the start.
// Every one reports a job that failed or did nothing, so the program's exit
// status tells a script whether all went well. The layer's own questions
// inside its dialogs do not go through MessageBox and are not counted.
unsigned long MessageBoxesShown();
}  // namespace platform
