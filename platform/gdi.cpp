// Painting on a window's raster: the few drawing calls the application uses.
#include "platform/gdi.h"

#include <algorithm>
#include <cstring>

#include "platform/host.h"
#include "platform/internal/state.h"

using namespace platform::detail;

namespace {

// Stock objects are handles above every index a table can reach.
constexpr std::uintptr_t kStockBase = 0x7F000000;

bool IsStock(HGDIOBJ o) {
  std::uintptr_t v = reinterpret_cast<std::uintptr_t>(o);
  return v >= kStockBase && v < kStockBase + 16;
}
int StockIndex(HGDIOBJ o) { return static_cast<int>(reinterpret_cast<std::uintptr_t>(o) - kStockBase); }
bool IsPen(HGDIOBJ o) {
  int i = StockIndex(o);
  return IsStock(o) && (i == WHITE_PEN || i == BLACK_PEN || i == NULL_PEN);
}

// The colour a brush paints, or false for the null brush.
bool BrushColour(HGDIOBJ brush, COLORREF* colour) {
  std::uintptr_t v = reinterpret_cast<std::uintptr_t>(brush);
  if (v > 0 && v <= 64) {  // a system colour plus 1
    *colour = GetSysColor(static_cast<int>(v - 1));
    return true;
  }
  if (!IsStock(brush)) return false;
  switch (StockIndex(brush)) {
    case WHITE_BRUSH: *colour = 0xFFFFFF; return true;
    case BLACK_BRUSH: *colour = 0x000000; return true;
    default: return false;
  }
}

// A device context is the painted window's own handle value; it draws only
// between BeginPaint and EndPaint. Each window keeps its own paint state, so
// a paint of one window inside another's does not disturb it.
Window* Target(HDC hdc) {
  Window* w = Lookup(HandleOf<HWND>(reinterpret_cast<std::uintptr_t>(hdc)));
  return w != nullptr && w->painting ? w : nullptr;
}

void Fill(Window* w, RECT r, COLORREF colour) {
  const RECT& clip = w->paintClip;
  if (r.left < clip.left) r.left = clip.left;
  if (r.top < clip.top) r.top = clip.top;
  if (r.right > clip.right) r.right = clip.right;
  if (r.bottom > clip.bottom) r.bottom = clip.bottom;
  if (r.right <= r.left || r.bottom <= r.top) return;
  // A job repaints the whole window at every part it writes, so this is on
  // the path of a mail of many small parts. The first row is filled through
  // a local pointer (a store through the raster could otherwise be an int of
  // the window record and force a reload of its fields per pixel); the other
  // rows are copies of it, which the C library makes with the widest stores
  // the processor has.
  COLORREF* first = w->raster.data() + static_cast<std::size_t>(r.top) * w->clientWidth + r.left;
  const std::size_t width = static_cast<std::size_t>(r.right - r.left);
  const std::size_t stride = static_cast<std::size_t>(w->clientWidth);
  std::fill_n(first, width, colour);
  COLORREF* row = first;
  for (LONG y = r.top + 1; y < r.bottom; ++y) {
    row += stride;
    std::memcpy(row, first, width * sizeof *row);
  }
}

}  // namespace

COLORREF GetSysColor(int index) {
  return index == COLOR_WINDOW ? 0xFFFFFF : 0xC0C0C0;
}

HGDIOBJ GetStockObject(int object) {
  return reinterpret_cast<HGDIOBJ>(kStockBase + static_cast<std::uintptr_t>(object));
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  Window* w = Lookup(hwnd);
  if (w == nullptr || ps == nullptr) return nullptr;
  w->painting = true;
  w->paintClip = w->updatePending ? w->update : RECT{0, 0, 0, 0};
  w->pen = GetStockObject(BLACK_PEN);
  w->brush = GetStockObject(WHITE_BRUSH);
  if (w->erasePending) Fill(w, w->paintClip, w->background);
  w->updatePending = false;
  w->erasePending = false;
  ps->hdc = reinterpret_cast<HDC>(IndexOf(hwnd));
  ps->fErase = FALSE;
  ps->rcPaint = w->paintClip;
  return ps->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT*) {
  Window* w = Lookup(hwnd);
  if (w == nullptr || !w->painting) return FALSE;
  w->painting = false;
  if (platform::Host* host = platform::CurrentHost()) host->WindowPainted(hwnd);
  return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  Window* w = Target(hdc);
  if (w == nullptr || object == nullptr) return nullptr;
  HGDIOBJ& slot = IsPen(object) ? w->pen : w->brush;
  HGDIOBJ old = slot;
  slot = object;
  return old;
}

int FrameRect(HDC hdc, const RECT* r, HBRUSH brush) {
  Window* w = Target(hdc);
  COLORREF c;
  if (w == nullptr || r == nullptr || !BrushColour(reinterpret_cast<HGDIOBJ>(brush), &c)) return 0;
  if (r->right <= r->left || r->bottom <= r->top) return 1;
  Fill(w, RECT{r->left, r->top, r->right, r->top + 1}, c);
  Fill(w, RECT{r->left, r->bottom - 1, r->right, r->bottom}, c);
  Fill(w, RECT{r->left, r->top, r->left + 1, r->bottom}, c);
  Fill(w, RECT{r->right - 1, r->top, r->right, r->bottom}, c);
  return 1;
}

int FillRect(HDC hdc, const RECT* r, HBRUSH brush) {
  Window* w = Target(hdc);
  COLORREF c;
  if (w == nullptr || r == nullptr || !BrushColour(reinterpret_cast<HGDIOBJ>(brush), &c)) return 0;
  Fill(w, *r, c);
  return 1;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  Window* w = Target(hdc);
  if (w == nullptr) return FALSE;
  if (right <= left || bottom <= top) return TRUE;
  COLORREF c;
  if (BrushColour(w->brush, &c)) Fill(w, RECT{left, top, right, bottom}, c);
  int pen = StockIndex(w->pen);
  if (pen != NULL_PEN) {
    COLORREF pc = pen == WHITE_PEN ? 0xFFFFFF : 0x000000;
    Fill(w, RECT{left, top, right, top + 1}, pc);
    Fill(w, RECT{left, bottom - 1, right, bottom}, pc);
    Fill(w, RECT{left, top, left + 1, bottom}, pc);
    Fill(w, RECT{right - 1, top, right, bottom}, pc);
  }
  return TRUE;
}

BOOL InflateRect(RECT* r, int dx, int dy) {
  if (r == nullptr) return FALSE;
  r->left -= dx;
  r->top -= dy;
  r->right += dx;
  r->bottom += dy;
  return TRUE;
}
