// Modal dialogs built from the application's dialog templates.
#pragma once

#include "platform/types.h"

// Builds the dialog from the template `name` (any letter case), sends it
// WM_INITDIALOG, disables the owner and runs a modal loop until the dialog
// procedure calls EndDialog; gives the value passed there, or -1 when the
// template is missing.
int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc);
BOOL EndDialog(HWND dialog, int result);
HWND GetDlgItem(HWND dialog, int id);
void SetDlgItemText(HWND dialog, int id, LPCSTR text);
// Copies at most size - 1 characters and terminates; gives the count copied.
int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size);
HWND SetFocus(HWND hwnd);
HWND GetFocus();

// The platform's procedure instances; here a procedure is callable as it is.
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance);
void FreeProcInstance(FARPROC proc);
