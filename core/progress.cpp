// The per-unit progress routine that keeps the window alive during a job.
#include "core/bar.h"
#include "core/helpers.h"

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
