#pragma once

#include "platform/types.h"

// A modal message box; gives IDOK, IDCANCEL, IDYES or IDNO.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags);
