// Painting on the raster the layer keeps for each window's client area.
#pragma once

#include "platform/types.h"

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;  // the background still needs erasing (never: BeginPaint erases)
  RECT rcPaint;
};

// Erases the update region with the class background when it asks for it,
// clips drawing to the region and empties it.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);

HGDIOBJ GetStockObject(int object);
// Gives the object of the same kind (pen or brush) that was selected before.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Draws the outline of `rect`, one pixel wide, in the brush's colour.
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// Fills [left, right) x [top, bottom) with the current brush and outlines it
// with the current pen; with the null pen only the fill is drawn.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL InflateRect(RECT* rect, int dx, int dy);
COLORREF GetSysColor(int index);
