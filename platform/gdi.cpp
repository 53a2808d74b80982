// Painting on a window's raster: the few drawing calls the application uses.
#include "platform/gdi.h"

#include "platform/host.h"
#include "platform/internal/state.h"

using namespace platform::detail;

namespace {

// Stock objects are handles above every index a table can reach.
constexpr std::uintptr_t kStockBase = 0x7F000000;

struct DeviceContext {
  HWND hwnd = nullptr;
  RECT clip{};
  HGDIOBJ pen = nullptr;
  HGDIOBJ brush = nullptr;
};

DeviceContext dc;  // one thread, one paint at a time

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

Window* Target(HDC hdc) {
  if (reinterpret_cast<std::uintptr_t>(hdc) != IndexOf(dc.hwnd)) return nullptr;
  return Lookup(dc.hwnd);
}

void Fill(Window* w, RECT r, COLORREF colour) {
  if (r.left < dc.clip.left) r.left = dc.clip.left;
  if (r.top < dc.clip.top) r.top = dc.clip.top;
  if (r.right > dc.clip.right) r.right = dc.clip.right;
  if (r.bottom > dc.clip.bottom) r.bottom = dc.clip.bottom;
  for (LONG y = r.top; y < r.bottom; ++y)
    for (LONG x = r.left; x < r.right; ++x)
      w->raster[static_cast<std::size_t>(y) * w->clientWidth + x] = colour;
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
  dc = DeviceContext{hwnd, RECT{0, 0, w->clientWidth, w->clientHeight}, GetStockObject(BLACK_PEN),
                     GetStockObject(WHITE_BRUSH)};
  if (w->updatePending) dc.clip = w->update;
  else dc.clip = RECT{0, 0, 0, 0};
  if (w->erasePending) Fill(w, dc.clip, w->background);
  ps->hdc = reinterpret_cast<HDC>(IndexOf(hwnd));
  ps->fErase = FALSE;
  ps->rcPaint = dc.clip;
  w->updatePending = false;
  w->erasePending = false;
  return ps->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT*) {
  if (dc.hwnd != hwnd) return FALSE;
  dc = DeviceContext{};
  if (Lookup(hwnd) != nullptr)
    if (platform::Host* host = platform::CurrentHost()) host->WindowPainted(hwnd);
  return TRUE;
}

HGDIOBJ SelectObject(HDC, HGDIOBJ object) {
  HGDIOBJ& slot = IsPen(object) ? dc.pen : dc.brush;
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
  if (BrushColour(dc.brush, &c)) Fill(w, RECT{left, top, right, bottom}, c);
  int pen = StockIndex(dc.pen);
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
