// The main window's procedure: a dispatcher over the messages it handles.
// Every handled message gives 0; the rest go to the default handling.
#include "shell/shell_internal.h"

namespace {

// The window goes: its help closes with it, and the message loop ends.
void OnDestroy(HWND hwnd) {
  WinHelp(hwnd, kHelpFile, HELP_QUIT, 0);
  PostQuitMessage(0);
}

}  // namespace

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
