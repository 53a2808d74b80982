// The main window as one line of text: its title and its progress bar, read
// from the pixels the application painted, fitted to the terminal's width.
#include <cwchar>

#include "platform/hosts/console/console_internal.h"

namespace platform::console {

namespace {

constexpr int kBarWidth = 30;     // characters of the text bar when the line has room
constexpr int kMinBarWidth = 10;  // the bar shrinks to this before the title is cut

// The characters of `text` (after Escaped: valid UTF-8 or lone bytes of
// 0xA0 and up) with the columns each takes.
template <typename F>
void EachCharacter(const std::string& text, F&& f) {
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t n = c < 0xC2 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? c : c & (0x7F >> n);
    bool valid = i + n <= text.size();
    for (std::size_t k = 1; valid && k < n; ++k) {
      unsigned char d = static_cast<unsigned char>(text[i + k]);
      valid = (d & 0xC0) == 0x80;
      cp = (cp << 6) | (d & 0x3F);
    }
    if (!valid) n = 1;
    int w = valid && n > 1 ? ::wcwidth(static_cast<wchar_t>(cp)) : 1;
    f(i, n, w < 0 ? 1 : w);  // the C locale knows no width: one column
    i += n;
  }
}

}  // namespace

int Columns(const std::string& text) {
  int columns = 0;
  EachCharacter(text, [&](std::size_t, std::size_t, int w) { columns += w; });
  return columns;
}

std::string CutToColumns(const std::string& text, int columns) {
  std::size_t end = 0;
  int used = 0;
  bool full = false;
  EachCharacter(text, [&](std::size_t i, std::size_t n, int w) {
    if (full || used + w > columns) {
      full = true;
      return;
    }
    used += w;
    end = i + n;
  });
  return text.substr(0, end);
}

// The bar is the run of the frame's colour that starts inside the frame on
// the middle row; its whole length is the frame's inner width. Nothing else
// of the picture is assumed.
int BarFill(HWND hwnd, int* inner) {
  int width = ClientWidth(hwnd), height = ClientHeight(hwnd);
  const COLORREF* pixels = ClientPixels(hwnd);
  *inner = 0;
  if (pixels == nullptr || width < 3 || height < 3) return 0;
  const COLORREF* row = pixels + static_cast<std::size_t>(height / 2) * width;
  const COLORREF ink = row[0];
  int frame = 0;
  while (frame < width / 2 && row[frame] == ink) ++frame;
  int right = width - frame;  // the right frame starts here
  *inner = right - frame;
  int x = frame;
  while (x < right && row[x] != ink) ++x;
  int filled = 0;
  while (x < right && row[x] == ink) ++x, ++filled;
  // A row of ink alone is a raster not painted yet, not a full bar.
  return frame == width / 2 ? 0 : filled;
}

std::string StatusText(HWND hwnd, int columns) {
  int inner = 0;
  int pixels = BarFill(hwnd, &inner);
  std::string title = Escaped(WindowTitle(hwnd));
  int bar = kBarWidth;
  if (columns > 0) {
    int room = columns - Columns(title) - 3;  // " [" and "]"
    if (room < bar) bar = room > kMinBarWidth ? room : kMinBarWidth;
    if (bar > columns - 3) bar = columns > 3 ? columns - 3 : 0;
    title = CutToColumns(title, columns - 3 - bar);
  }
  int filled = inner > 0 ? static_cast<int>((2LL * pixels * bar + inner) / (2LL * inner)) : 0;
  if (pixels > 0 && filled == 0 && bar > 0) filled = 1;  // a bar that has started shows
  if (filled > bar) filled = bar;
  std::string text = title + " [" + std::string(filled, '#') + std::string(bar - filled, ' ') + "]";
  return columns > 0 ? CutToColumns(text, columns) : text;
}

}  // namespace platform::console
