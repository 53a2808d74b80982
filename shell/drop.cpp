// A file dropped on the window: the first file of the drop is decoded or
// encoded like a path on the command line.
#include <string>

#include "decoder/decoder.h"
#include "encoder/encoder.h"
#include "shell/shell_internal.h"

void OnDropFiles(HWND hwnd, HDROP drop) {
  if (appState.jobBusy == 1) {
    DragFinish(drop);
    return;
  }
  ResetJobState(hwnd);
  // The path is taken whole, and one too long for the job is refused by it: a
  // path cut short would name another file.
  std::string path(DragQueryFile(drop, 0, nullptr, 0), '\0');
  DragQueryFile(drop, 0, path.data(), static_cast<UINT>(path.size() + 1));
  DragFinish(drop);
  if (IsEncodedFileName(path.c_str())) {
    if (!TakeDecodeInput(path.c_str())) return;
    if (appState.decInputDirEmpty == 1) RememberDirectoryOf(appState.decInputDir, appState.currentFile);
    DecodeCurrentFile();
  } else {
    if (!CopyWhole(appState.currentFile, path.c_str(), kPathSize)) appState.currentFile[0] = 0;
    if (appState.encInputDirEmpty == 1) RememberDirectoryOf(appState.encInputDir, path.c_str());
    EncodeFile(path.c_str());
  }
}
