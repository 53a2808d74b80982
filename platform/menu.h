// Menus: the menu bar a window takes from its class, and check marks.
#pragma once

#include "platform/types.h"

HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
HMENU GetMenu(HWND hwnd);
// Gives the item's previous check state (MF_CHECKED or MF_UNCHECKED), or -1
// when no item has that id.
DWORD CheckMenuItem(HMENU menu, UINT idOrPosition, UINT flags);
UINT GetMenuState(HMENU menu, UINT idOrPosition, UINT flags);
