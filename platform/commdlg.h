// The Open and Save As dialogs.
//
// After a dialog returns non-zero, the directory of the chosen file is the
// process's current directory (unless OFN_NOCHANGEDIR is given). The owner
// takes no input while the dialog stands. A path that does not fit
// lpstrFile (or a name that does not fit lpstrFileTitle) gives 0.
#pragma once

#include "platform/types.h"

struct OPENFILENAME {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpstrFilter;  // pairs of description and pattern, each NUL-ended, then a NUL
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;  // 1-based; 0 shows the first pair
  LPSTR lpstrFile;     // in: the proposed name; out: the chosen full path
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;  // out: the chosen file's name without its directory
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  void* lpfnHook;
  LPCSTR lpTemplateName;
};

BOOL GetOpenFileName(OPENFILENAME* ofn);
BOOL GetSaveFileName(OPENFILENAME* ofn);
