#pragma once

#include "platform/types.h"

// A modal message box; gives IDOK, IDCANCEL, IDYES or IDNO. The owner takes
// no input while it stands.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags);
