// Pieces of the console host that read the layer: the menu as typed
// commands, the window as a status line, the help file as plain text, texts
// from outside made safe for a terminal, long texts wrapped and paged, and
// line editing.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/host.h"

namespace platform::console {

// The command id a typed line names: a menu item's text without its '&', in
// any letter case, preceded by the texts of the submenus above it as far up
// as one likes ("decoding", "directories decoding", "options directories
// decoding"), or the id's number; "quit" is the item "exit". 0 when the line
// names no item, or more than one.
UINT MatchCommand(const std::vector<MenuItemView>& menu, const std::string& line);
// The list of commands, one a line, with their ids and check marks.
std::string CommandList(const std::vector<MenuItemView>& menu);
// The item of `id` anywhere in the menu, or null.
const MenuItemView* FindItem(const std::vector<MenuItemView>& menu, UINT id);
// An item's text as a person reads it: no '&', no blanks at either end.
std::string ItemName(const MenuItemView& item);

// The number of filled pixels of the window's bar; `inner` gets the length
// of a full bar (the inner width of its frame).
int BarFill(HWND hwnd, int* inner);
// The title and a text bar that follows the raster's bar, in at most
// `columns` columns of a terminal (0: no limit).
std::string StatusText(HWND hwnd, int columns);
// Columns of a terminal that `text` (escaped) takes, and its longest start
// that takes at most `columns`.
int Columns(const std::string& text);
std::string CutToColumns(const std::string& text, int columns);

// `text` with every control character (C0, DEL, C1 written in UTF-8 or as a
// lone byte) written as an escape; line feeds stay when `keepLineEnds`.
std::string Escaped(const std::string& text, bool keepLineEnds = false);

// The text of an HTML page without its tags, its head or its scripts.
std::string PlainText(const std::string& html);

// `text` with each line wider than `columns` broken at blanks, its pieces
// under the line's text (a list item's under the text after its dash); a
// word wider than a line is cut. `columns` of 0 or less: `text` as it is.
std::string WrappedToColumns(const std::string& text, int columns);
// Shows `text` to a person at `terminal` through the pager $PAGER names,
// else less (told by LESS, when unset, to end by itself on a text that fits
// the screen), else writes it there as it is; returns when the pager ends.
void ShowPaged(const std::string& text, std::FILE* terminal);

// Lines typed at a terminal with editing and a history of each kind.
class LineEditor {
 public:
  enum class Kind { kCommand, kAnswer, kKey };  // kKey: one answer, kept in no history
  virtual ~LineEditor() = default;
  // One line without its line end; false at the end of the input.
  virtual bool Read(const std::string& prompt, Kind kind, std::string* line) = 0;
};
// Null when the terminal cannot be edited on.
std::unique_ptr<LineEditor> MakeLineEditor(std::FILE* in, std::FILE* out);

// The terminal's width in columns (0 when unknown); read again after the
// terminal was resized.
int TerminalColumns(std::FILE* terminal);
// Whether both streams are one terminal (a line written to either lands on
// the line the other's cursor is on).
bool SameTerminal(std::FILE* a, std::FILE* b);
// Start and stop watching for the terminal's resizing.
void WatchTerminalSize();
void StopWatchingTerminalSize();

}  // namespace platform::console
