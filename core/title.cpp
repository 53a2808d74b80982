#include <cstring>

#include "core/helpers.h"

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
