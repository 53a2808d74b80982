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

std::uint32_t QuietProgressUnits() {
  // A message is let through at the unit that brings the counter to 100.
  std::uint32_t toPump = appState.pumpCounter < 100 ? 99u - appState.pumpCounter : 0u;
  // The bar steps at the unit after which the counter equals bytesPerStep.
  // In 32-bit arithmetic this is also right when it already does (bytesPerStep
  // 0 at the start of a job): the counter comes back round after 2^32 units.
  std::uint32_t toStep = appState.bytesPerStep - appState.stepCounter - 1u;
  return toPump < toStep ? toPump : toStep;
}

void CountQuietUnits(std::uint32_t n) {
  appState.stepCounter += n;
  appState.pumpCounter = static_cast<WORD>(appState.pumpCounter + n);
}
