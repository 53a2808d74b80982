#pragma once

#include "platform/types.h"

// Shows the help file at its index (HELP_INDEX) or tells the help viewer that
// `hwnd` needs no more help (HELP_QUIT). The file is looked for beside the
// program and in its installed data directory.
BOOL WinHelp(HWND hwnd, LPCSTR helpFile, UINT command, DWORD data);
