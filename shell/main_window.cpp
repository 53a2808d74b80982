// The main window: its procedure, a dispatcher over the messages it handles,
// and the handlers it calls (the menu's commands in one switch, the menu's
// check marks, a dropped file, the client area). Every handled message gives
// 0; the rest go to the default handling.
#include <cstring>
#include <string>

#include "core/bar.h"
#include "core/filters.h"
#include "core/mail_files.h"
#include "decoder/job/decode_job.h"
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

// The window goes: its help closes with it, and the message loop ends.
void OnDestroy(HWND hwnd) {
  WinHelp(hwnd, kHelpFile, HELP_QUIT, 0);
  PostQuitMessage(0);
}

}  // namespace

// ---- The commands of the menu ----

void EncodeCommand(HWND hwnd) {
  if (appState.jobBusy == 1) return;
  FillWithCurrentDirectory(appState.encInputDir);
  char filter[kFilterSize];
  if (!LoadFilterList(IDS_ENCODE_FILTER, filter)) return;
  char path[kDialogPathSize];
  if (!AskForInput(hwnd, filter, appState.encInputDir, OFN_PATHMUSTEXIST, path)) return;
  EncodeAndTell(path);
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
  if (!BeginDecodeInput(path)) return;
  if (appState.decInputDirEmpty == 1) RememberDirectoryOf(appState.decInputDir, path);
  DecodeCurrentFile();
}

void ExitCommand(HWND hwnd) {
  DestroyWindow(hwnd);  // runs the WM_DESTROY handling at once
  if (hwnd == appState.hMainWnd) PostQuitMessage(0);
}

void HelpCommand(HWND hwnd) { WinHelp(hwnd, kHelpFile, HELP_INDEX, 0); }

LRESULT OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  switch (wParam) {
    case IDM_DECODE:
      DecodeCommand(hwnd);
      return 0;
    case IDM_ENCODE:
      EncodeCommand(hwnd);
      return 0;
    case IDM_EXIT:
      ExitCommand(hwnd);
      return 0;
    case IDM_HELP:
      HelpCommand(hwnd);
      return 0;
    case IDM_ABOUT:
      RunAboutDialog(hwnd);
      return 0;
    case IDM_AUTOCLOSE:
      ToggleOption(OptionId::kAutoClose);
      return 0;
    case IDM_AUTODECODE:
      ToggleOption(OptionId::kAutoDecode);
      return 0;
    case IDM_LONGNAMES:
      ToggleOption(OptionId::kLongNames);
      return 0;
    case IDM_DIRS_DECODING:
      RunDirectoriesDialog(hwnd, kDirModeDecoding);
      return 0;
    case IDM_DIRS_ENCODING:
      RunDirectoriesDialog(hwnd, kDirModeEncoding);
      return 0;
    default:
      return DefWindowProc(hwnd, WM_COMMAND, wParam, lParam);
  }
}

// ---- The other messages ----

// The check marks of the three options, set as the menu opens. Only the value
// 1 shows a mark: a hand-edited 2 switches Auto Decode on without one.
void OnInitMenu(HWND hwnd, HMENU menu) {
  if (menu != GetMenu(hwnd)) return;
  CheckMenuItem(menu, IDM_AUTOCLOSE, MF_BYCOMMAND | (appState.autoClose == 1 ? MF_CHECKED : MF_UNCHECKED));
  CheckMenuItem(menu, IDM_AUTODECODE, MF_BYCOMMAND | (appState.autoDecode == 1 ? MF_CHECKED : MF_UNCHECKED));
  CheckMenuItem(menu, IDM_LONGNAMES, MF_BYCOMMAND | (appState.longNames == 1 ? MF_CHECKED : MF_UNCHECKED));
}

// A drop of one file is decoded or encoded like a path on the command line,
// a folder decoded as one job; a drop of several is one job of all of them.
void OnDropFiles(HWND hwnd, HDROP drop) {
  if (appState.jobBusy == 1) {
    DragFinish(drop);
    return;
  }
  ResetJobState(hwnd);
  // The paths are taken whole, and one too long for the job is refused by
  // it: a path cut short would name another file.
  std::vector<std::string> paths(DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0));
  for (UINT i = 0; i < paths.size(); ++i) {
    paths[i].assign(DragQueryFile(drop, i, nullptr, 0), '\0');
    DragQueryFile(drop, i, paths[i].data(), static_cast<UINT>(paths[i].size() + 1));
  }
  DragFinish(drop);
  if (paths.size() > 1) return RunInputs(paths);
  if (paths.empty()) return;
  const std::string& path = paths[0];
  if (platform::IsDirectory(path.c_str())) {
    DecodeFolder(path.c_str());
  } else if (IsEncodedFileName(path.c_str()) || FileLooksLikeMail(path.c_str())) {
    if (!BeginDecodeInput(path.c_str())) return;
    if (appState.decInputDirEmpty == 1) RememberDirectoryOf(appState.decInputDir, appState.currentFile);
    DecodeCurrentFile();
  } else {
    if (!CopyWhole(appState.currentFile, path.c_str(), kPathSize)) appState.currentFile[0] = 0;
    if (appState.encInputDirEmpty == 1) RememberDirectoryOf(appState.encInputDir, path.c_str());
    EncodeAndTell(path.c_str());
  }
}

// The client area: a black frame and the progress bar inside it.
void OnPaint(HWND hwnd) {
  if (appState.inputDone == 1) appState.progressSteps = 0;  // a finished input shows an empty bar
  PaintProgressBar(hwnd, appState.progressSteps);
}

LRESULT WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      return OnCommand(hwnd, wParam, lParam);
    case WM_INITMENU:
      OnInitMenu(hwnd, reinterpret_cast<HMENU>(wParam));
      return 0;
    case WM_DROPFILES:
      OnDropFiles(hwnd, reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_PAINT:
      OnPaint(hwnd);
      return 0;
    case WM_CLOSE:
      DestroyWindow(hwnd);  // nothing is asked, also while a job runs
      return 0;
    case WM_DESTROY:
      OnDestroy(hwnd);
      return 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}
