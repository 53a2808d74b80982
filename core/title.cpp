// The window's title while a job writes its output, and after.
#include <cstring>

#include "core/helpers.h"

namespace {

// Copies `src` into a buffer of `size` bytes, cut to fit and terminated: a
// title only shows the name, so its end may go.
void CopyText(char* dst, const char* src, std::size_t size) {
  if (size == 0) return;
  std::size_t n = src ? std::strlen(src) : 0;
  if (n > size - 1) n = size - 1;
  if (n > 0) std::memmove(dst, src, n);
  dst[n] = 0;
}

}  // namespace

void SetJobTitle(const char* verb, const char* fileName) {
  CopyText(appState.titleText, verb, kTitleSize);
  std::size_t used = std::strlen(appState.titleText);
  // A name that does not fit is cut at the end of the buffer, never past it.
  CopyText(appState.titleText + used, fileName, kTitleSize - used);
  SetWindowText(appState.hMainWnd, appState.titleText);
  UpdateWindow(appState.hMainWnd);
}

void RestoreTitle() {
  CopyText(appState.titleText, "Ondrix", kTitleSize);
  SetWindowText(appState.hMainWnd, appState.titleText);
  InvalidateRect(appState.hMainWnd, nullptr, TRUE);
}
