// What a job shows in the main window: the progress bar's painter, the
// per-unit progress routine that steps the bar and keeps the window alive,
// and the title while a job writes its output, and after.
#include <cstring>

#include "core/bar.h"
#include "core/helpers.h"

void PaintProgressBar(HWND hwnd, int steps) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT rect;
  GetClientRect(hwnd, &rect);
  FrameRect(dc, &rect, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  InflateRect(&rect, -kBarInset, -kBarInset);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  // With the null pen this is a solid area without outline; 0 draws nothing.
  Rectangle(dc, rect.left, rect.top, rect.left + steps, rect.bottom);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  EndPaint(hwnd, &ps);
}

void PumpMessages() {
  MSG msg;
  if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) return;
  if (msg.message == WM_QUIT) {
    // The window was closed in the middle of a job: keep the request, so the
    // main message loop ends once the job has returned.
    PostQuitMessage(static_cast<int>(msg.wParam));
    return;
  }
  TranslateMessage(&msg);
  DispatchMessage(&msg);
}

void AdvanceProgress() {
  ++appState.stepCounter;
  if (++appState.pumpCounter >= 100) {
    PumpMessages();
    appState.pumpCounter = 0;
  }
  if (appState.stepCounter == appState.bytesPerStep) {
    if (appState.progressSteps < kBarSteps) ++appState.progressSteps;
    InvalidateRect(appState.hMainWnd, nullptr, FALSE);
    appState.stepCounter = 0;
  }
}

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

namespace {
// The title of a job over a folder; empty when none runs.
char folderTitle[kTitleSize];
}  // namespace

void SetJobTitle(const char* verb, const char* fileName) {
  if (folderTitle[0] != 0) return;
  CopyText(appState.titleText, verb, kTitleSize);
  std::size_t used = std::strlen(appState.titleText);
  // A name that does not fit is cut at the end of the buffer, never past it.
  CopyText(appState.titleText + used, fileName, kTitleSize - used);
  SetWindowText(appState.hMainWnd, appState.titleText);
  UpdateWindow(appState.hMainWnd);
}

void RestoreTitle() {
  CopyText(appState.titleText, folderTitle[0] != 0 ? folderTitle : "Ondrix", kTitleSize);
  SetWindowText(appState.hMainWnd, appState.titleText);
  InvalidateRect(appState.hMainWnd, nullptr, TRUE);
}

void SetFolderTitle(const char* verb, const char* folder) {
  folderTitle[0] = 0;
  if (folder != nullptr && folder[0] != 0) {
    CopyText(folderTitle, verb, kTitleSize);
    std::size_t used = std::strlen(folderTitle);
    CopyText(folderTitle + used, folder, kTitleSize - used);
  }
  RestoreTitle();
}
