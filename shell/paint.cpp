// The client area: a black frame and the progress bar inside it.
#include "core/bar.h"
#include "shell/shell_internal.h"

void OnPaint(HWND hwnd) {
  if (appState.inputDone == 1) appState.progressSteps = 0;  // a finished input shows an empty bar
  PaintProgressBar(hwnd, appState.progressSteps);
}
