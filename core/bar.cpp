// The painter of the progress bar.
#include "core/bar.h"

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
