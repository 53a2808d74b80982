// The client area: a black frame and the progress bar inside it.
#include "shell/shell.h"

void OnPaint(HWND hwnd) {
  if (appState.inputDone == 1) appState.progressSteps = 0;  // a finished input shows an empty bar
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT rect;
  GetClientRect(hwnd, &rect);
  FrameRect(dc, &rect, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  InflateRect(&rect, -2, -2);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  // With the null pen this is a solid area without outline; 0 draws nothing.
  Rectangle(dc, rect.left, rect.top, rect.left + appState.progressSteps, rect.bottom);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  EndPaint(hwnd, &ps);
}
