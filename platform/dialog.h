// Modal dialogs built from the application's dialog templates.
#pragma once

#include "platform/types.h"

// Builds the dialog from the template `name` (any letter case), disables the
// owner, sends WM_INITDIALOG (wParam: the first control with a tab stop, which
// gets the focus when the procedure answers TRUE) and runs a modal loop that
// dispatches every message of the thread until the dialog procedure calls
// EndDialog; gives the value passed there (0 when the dialog ended otherwise),
// or -1 when the template is missing. WM_CLOSE on the dialog becomes
// WM_COMMAND IDCANCEL. The focus returns where it was.
int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc);
// Ends the modal loop and re-enables the owner at once.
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
