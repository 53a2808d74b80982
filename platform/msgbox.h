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

// The system's reason (an errno value) behind the next box the application
// asks for with MessageBox, for a box that tells of a failed system call;
// that box takes it, and a box asked for without one has none.
void SetMessageReason(int error);
// The reason of the box that stands: what a host that shows reasons reads
// in its PresentMessageBox. 0 for none, and for the questions the layer asks
// inside its dialogs.
int MessageBoxReason();
}  // namespace platform
