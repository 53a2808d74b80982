// The About dialog: the application's name, version and its maker's lines,
// all in the template; the procedure only closes it.
#include "shell/shell_internal.h"

BOOL ABOUT(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;  // the focus goes to the first tab stop, the OK button
    case WM_COMMAND:
      if (wParam == IDOK || wParam == IDCANCEL) {
        EndDialog(dialog, 1);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

void RunAboutDialog(HWND owner) {
  FARPROC proc = MakeProcInstance(ABOUT, appState.hInstance);
  DialogBox(appState.hInstance, "AboutBox", owner, proc);
  FreeProcInstance(proc);
}
