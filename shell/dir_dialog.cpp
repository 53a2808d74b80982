// The Directories dialog: the default input and output directory of one
// direction, shown from memory and stored in the settings file on OK.
#include "resources/resource_ids.h"
#include "shell/shell_internal.h"

namespace {

// A field is read whole; one byte more than a path shows a text that does
// not fit, which SaveDirectoryPair then refuses rather than cuts.
constexpr int kFieldSize = kPathSize + 1;

BOOL OnInitDirDialog(HWND dialog) {
  bool decoding = appState.dirDialogMode != kDirModeEncoding;
  SetDlgItemText(dialog, IDC_INPUT_DIR, decoding ? appState.decInputDir : appState.encInputDir);
  SetDlgItemText(dialog, IDC_OUTPUT_DIR, decoding ? appState.decOutputDir : appState.encOutputDir);
  SetFocus(GetDlgItem(dialog, IDC_INPUT_DIR));
  SetWindowText(dialog, decoding ? "Default Decoding Directories" : "Default Encoding Directories");
  return TRUE;
}

void OnDirDialogOk(HWND dialog) {
  char input[kFieldSize], output[kFieldSize];
  GetDlgItemText(dialog, IDC_INPUT_DIR, input, kFieldSize);
  GetDlgItemText(dialog, IDC_OUTPUT_DIR, output, kFieldSize);
  SaveDirectoryPair(appState.dirDialogMode, input, output);
  EndDialog(dialog, 1);
}

}  // namespace

BOOL DirDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDirDialog(dialog);
    case WM_COMMAND:
      if (wParam == IDOK) {
        OnDirDialogOk(dialog);
        return TRUE;
      }
      if (wParam == IDCANCEL) {
        EndDialog(dialog, 1);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

void RunDirectoriesDialog(HWND owner, WORD mode) {
  appState.dirDialogMode = mode;
  FARPROC proc = MakeProcInstance(DirDlgProc, appState.hInstance);
  DialogBox(appState.hInstance, "DIR", owner, proc);
  FreeProcInstance(proc);
  // Also after Cancel: the empty flags are derived from the texts in memory
  // and must agree with them however the dialog ended.
  RefreshDirectoryFlags();
}
