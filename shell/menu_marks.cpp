// The check marks of the three options, set as the menu opens. Only the value
// 1 shows a mark: a hand-edited 2 switches Auto Decode on without one.
#include "resources/resource_ids.h"
#include "shell/shell_internal.h"

void OnInitMenu(HWND hwnd, HMENU menu) {
  if (menu != GetMenu(hwnd)) return;
  CheckMenuItem(menu, IDM_AUTOCLOSE, MF_BYCOMMAND | (appState.autoClose == 1 ? MF_CHECKED : MF_UNCHECKED));
  CheckMenuItem(menu, IDM_AUTODECODE, MF_BYCOMMAND | (appState.autoDecode == 1 ? MF_CHECKED : MF_UNCHECKED));
  CheckMenuItem(menu, IDM_LONGNAMES, MF_BYCOMMAND | (appState.longNames == 1 ? MF_CHECKED : MF_UNCHECKED));
}
