// The main window as one line of text: its title and its progress bar, read
// from the pixels the application painted.
#include "platform/hosts/console/console_internal.h"

namespace platform::console {

int BarPixels(HWND hwnd, int* full) {
  int width = ClientWidth(hwnd), height = ClientHeight(hwnd);
  const COLORREF* pixels = ClientPixels(hwnd);
  // The bar starts 2 pixels in from the frame; a full bar ends just inside
  // the frame's right edge.
  *full = width > 3 ? width - 3 : 0;
  if (pixels == nullptr || *full == 0 || height < 3) return 0;
  const COLORREF* row = pixels + static_cast<std::size_t>(height / 2) * width;
  int n = 0;
  for (int x = 2; x < width - 1 && row[x] == 0x000000; ++x) ++n;
  return n;
}

std::string StatusText(HWND hwnd, int width) {
  int full = 0;
  int pixels = BarPixels(hwnd, &full);
  int filled = full > 0 ? static_cast<int>(static_cast<long long>(pixels) * width / full) : 0;
  if (pixels > 0 && filled == 0) filled = 1;  // a bar that has started shows
  return WindowTitle(hwnd) + " [" + std::string(filled, '#') + std::string(width - filled, ' ') + "]";
}

}  // namespace platform::console
