// A file dropped on the window: the first file of the drop is decoded or
// encoded like a path on the command line.
#include "encoder/encoder.h"
#include "shell/shell.h"

void OnDropFiles(HWND hwnd, HDROP drop) {
  if (appState.jobBusy == 1) {
    DragFinish(drop);
    return;
  }
  ResetJobState(hwnd);
  // The path is taken whole: a path cut short would name another file.
  char path[kPathSize];
  path[0] = 0;
  DragQueryFile(drop, 0, path, kPathSize);
  CopyText(appState.currentFile, path, kPathSize);
  DragFinish(drop);
  if (IsEncodedFileName(appState.currentFile)) {
    if (appState.decInputDirEmpty == 1) RememberDirectoryOf(appState.decInputDir, appState.currentFile);
    DecodeCurrentFile();
  } else {
    if (appState.encInputDirEmpty == 1) RememberDirectoryOf(appState.encInputDir, appState.currentFile);
    EncodeFile(appState.currentFile);
  }
}
