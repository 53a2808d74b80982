// The Encode File and Decode File commands: an Open dialog, then the job.
#include <cstring>

#include "core/filters.h"
#include "decoder/decoder.h"
#include "encoder/encoder.h"
#include "resources/resource_ids.h"
#include "shell/shell_internal.h"

namespace {

// The Open dialog of both commands; true when a file was chosen into `path`
// (kDialogPathSize bytes).
bool AskForInput(HWND hwnd, const char* filter, const char* initialDir, DWORD flags, char* path) {
  char title[kDialogPathSize];
  path[0] = 0;
  title[0] = 0;
  OPENFILENAME ofn;
  std::memset(&ofn, 0, sizeof ofn);
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = hwnd;
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = path;
  ofn.nMaxFile = kDialogPathSize;
  ofn.lpstrFileTitle = title;  // filled by the dialog; nothing reads it
  ofn.nMaxFileTitle = kDialogPathSize;
  ofn.lpstrInitialDir = initialDir;
  ofn.Flags = flags;
  return GetOpenFileName(&ofn) != 0;
}

}  // namespace

void EncodeCommand(HWND hwnd) {
  if (appState.jobBusy == 1) return;
  FillWithCurrentDirectory(appState.encInputDir);
  char filter[kFilterSize];
  if (!LoadFilterList(IDS_ENCODE_FILTER, filter)) return;
  char path[kDialogPathSize];
  if (!AskForInput(hwnd, filter, appState.encInputDir, OFN_PATHMUSTEXIST, path)) return;
  EncodeFile(path);
  // The encode command remembers its directory after the job.
  if (appState.encInputDirEmpty == 1) RememberDirectoryOf(appState.encInputDir, path);
}

void DecodeCommand(HWND hwnd) {
  if (appState.jobBusy == 1) return;
  ResetJobState(hwnd);
  FillWithCurrentDirectory(appState.decInputDir);
  char filter[kFilterSize];
  if (!LoadFilterList(IDS_DECODE_FILTER, filter)) return;
  char path[kDialogPathSize];
  if (!AskForInput(hwnd, filter, appState.decInputDir, OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST, path)) return;
  if (!TakeDecodeInput(path)) return;
  if (appState.decInputDirEmpty == 1) RememberDirectoryOf(appState.decInputDir, path);
  DecodeCurrentFile();
}
