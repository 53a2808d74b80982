// The menu commands: one switch over the command ids.
#include "resources/resource_ids.h"
#include "shell/shell_internal.h"

// Carries out a menu choice before returning 0, so a decode job or a modal dialog runs to its end
// inside this call; ids without a case fall through to the default handling.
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
      ToggleOption(OPTION_AUTOCLOSE);
      return 0;
    case IDM_AUTODECODE:
      ToggleOption(OPTION_AUTODECODE);
      return 0;
    case IDM_LONGNAMES:
      ToggleOption(OPTION_LONGNAMES);
      return 0;
    // Both directions share one dialog; the mode picks the texts shown and the pair that OK saves.
    case IDM_DIRS_DECODING:
      RunDirectoriesDialog(hwnd, DIR_MODE_DECODING);
      return 0;
    case IDM_DIRS_ENCODING:
      RunDirectoriesDialog(hwnd, DIR_MODE_ENCODING);
      return 0;
    default:
      return DefWindowProc(hwnd, WM_COMMAND, wParam, lParam);
  }
}

void ExitCommand(HWND hwnd) {
  DestroyWindow(hwnd);  // runs the WM_DESTROY handling at once
  // Only the handle's value is compared, as the window is already destroyed.
  if (hwnd == appState.hMainWnd) PostQuitMessage(0);
}

// The help opened here is closed by HELP_QUIT in OnDestroy.
void HelpCommand(HWND hwnd) { WinHelp(hwnd, kHelpFile, HELP_INDEX, 0); }
