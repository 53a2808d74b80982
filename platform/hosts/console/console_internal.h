// Pieces of the console host that read the layer: the menu as typed
// commands, the window as a status line, the help file as plain text.
#pragma once

#include <string>
#include <vector>

#include "platform/host.h"

namespace platform::console {

// The command id a typed line names: a menu item's text without its '&', in
// any letter case, preceded by the texts of the submenus above it as far up
// as one likes ("decoding", "directories decoding", "options directories
// decoding"), or the id's number. 0 when the line names no item, or more
// than one.
UINT MatchCommand(const std::vector<MenuItemView>& menu, const std::string& line);
// The list of commands, one a line, with their ids and check marks.
std::string CommandList(const std::vector<MenuItemView>& menu);

// The number of bar pixels in the window's raster: the black run of the
// middle row from x = 2, inside the frame; `full` gets the width of a full bar.
int BarPixels(HWND hwnd, int* full);
// The title and a text bar of `width` characters that follows the raster's bar.
std::string StatusText(HWND hwnd, int width);

// The text of an HTML page without its tags, its head or its scripts.
std::string PlainText(const std::string& html);

}  // namespace platform::console
