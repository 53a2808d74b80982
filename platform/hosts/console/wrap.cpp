// Text broken into lines that fit a terminal, for the texts a person reads
// there at length (the help file, the list of commands).
#include "platform/hosts/console/console_internal.h"

namespace platform::console {

namespace {

// The blanks a line starts with, and two more after a list item's "- ", so
// that a broken item goes on under its text rather than under its dash.
std::string ContinuationIndent(const std::string& line) {
  std::size_t blanks = line.find_first_not_of(' ');
  if (blanks == std::string::npos) return "";
  if (line.compare(blanks, 2, "- ") == 0) blanks += 2;
  return std::string(blanks, ' ');
}

// One line of `text` broken at blanks into lines of at most `columns`; a
// word wider than a line is cut where the line ends.
void WrapLine(const std::string& line, int columns, std::string& out) {
  if (Columns(line) <= columns) {
    out += line;
    return;
  }
  std::string indent = ContinuationIndent(line);
  if (Columns(indent) * 2 > columns) indent.clear();  // a narrow terminal keeps the text's room
  std::string rest = line;
  bool first = true;
  while (true) {
    std::string lead = first ? "" : indent;
    if (Columns(lead + rest) <= columns) {
      out += lead + rest;
      return;
    }
    std::string fits = CutToColumns(rest, columns - Columns(lead));
    // A break at a blank after the line's own indent: the one that follows
    // `fits`, else the last inside it; a word too wide alone is cut.
    std::size_t text = rest.find_first_not_of(' ');
    std::size_t blank = fits.find_last_of(' ');
    std::size_t end = fits.size();
    bool blankFollows = rest[fits.size()] == ' ' && fits.size() > text;
    if (!blankFollows && blank != std::string::npos && blank > text) end = blank;
    if (end == 0) {  // not one character fits: it goes alone on its line
      end = 1;
      while (end < rest.size() && (static_cast<unsigned char>(rest[end]) & 0xC0) == 0x80) ++end;
    }
    std::string piece = rest.substr(0, end);
    while (!piece.empty() && piece.back() == ' ') piece.pop_back();
    out += lead + piece + "\n";
    std::size_t next = rest.find_first_not_of(' ', end);
    if (next == std::string::npos) return;
    rest = rest.substr(next);
    first = false;
  }
}

}  // namespace

std::string WrappedToColumns(const std::string& text, int columns) {
  if (columns <= 0) return text;
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    bool ended = end != std::string::npos;
    WrapLine(text.substr(start, ended ? end - start : std::string::npos), columns, out);
    if (!ended) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

}  // namespace platform::console
