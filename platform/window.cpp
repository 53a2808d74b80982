// Window classes, windows, titles and update regions.
#include "platform/window.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi.h"
#include "platform/host.h"
#include "platform/internal/state.h"
#include "platform/menu.h"
#include "platform/shellapi.h"
#include "platform/text_helpers.h"

namespace platform::detail {

// The tables are built at the first call and last until the program ends, so code run during
// static initialisation can use them too.
Tables& State() {
  static Tables tables;
  return tables;
}

// A destroyed window keeps its entry with alive cleared, and CreateWindow appends a new entry each
// time, so an old handle gives null here and does not reach a newer window.
Window* Lookup(HWND hwnd) {
  auto& windows = State().windows;
  std::size_t i = IndexOf(hwnd);
  if (i == 0 || i >= windows.size() || !windows[i].alive) return nullptr;
  return &windows[i];
}

// A null name matches nothing, not even another null.
bool SameName(const char* a, const char* b) { return a != nullptr && b != nullptr && EqualIgnoringCase(a, b); }

// The result points into the class table, so it holds only until a class is added or removed.
const ClassEntry* FindClass(const char* name) {
  for (const auto& c : State().classes)
    if (SameName(c.name.c_str(), name)) return &c;
  return nullptr;
}

}  // namespace platform::detail

using namespace platform::detail;

WORD RegisterClass(const WNDCLASS* wc) {
  if (wc == nullptr || wc->lpszClassName == nullptr || FindClass(wc->lpszClassName)) return 0;
  auto& classes = State().classes;
  classes.push_back({wc->lpszClassName, *wc});
  // The size is read after the push, so the first class gets 0xC001.
  return static_cast<WORD>(0xC000 + classes.size());
}

// Windows already made from the class live on: CreateWindow gave them their own procedure, icon
// and background.
BOOL UnregisterClass(LPCSTR className, HINSTANCE) {
  auto& classes = State().classes;
  for (auto it = classes.begin(); it != classes.end(); ++it) {
    if (SameName(it->name.c_str(), className)) {
      classes.erase(it);
      return TRUE;
    }
  }
  return FALSE;
}

// A brush of 6 gives system colour 5, COLOR_WINDOW. A null brush, like every value not matched
// here, gives white.
static COLORREF BackgroundOf(HBRUSH brush) {
  std::uintptr_t v = reinterpret_cast<std::uintptr_t>(brush);
  // Small values are a system colour index plus 1, as the class record gives them.
  if (v > 0 && v <= 64) return GetSysColor(static_cast<int>(v - 1));
  if (v == reinterpret_cast<std::uintptr_t>(GetStockObject(BLACK_BRUSH))) return 0x000000;
  return 0xFFFFFF;
}

// Position and creation parameter are ignored. The entry is filled in completely before the host
// or the window procedure hears of the window, since both may call back with its handle.
HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int, int, int width, int height,
                  HWND parent, HMENU menu, HINSTANCE instance, void*) {
  const ClassEntry* cls = FindClass(className);
  if (cls == nullptr) return nullptr;
  const WNDCLASS wc = cls->wc;
  auto& windows = State().windows;
  windows.emplace_back();
  HWND hwnd = HandleOf<HWND>(windows.size() - 1);
  Window& w = windows.back();
  w.alive = true;
  w.kind = WindowKind::kTop;
  w.className = cls->name;
  w.proc = wc.lpfnWndProc;
  w.title = title ? title : "";
  w.style = style;
  w.parent = parent;
  w.instance = instance;
  w.icon = wc.hIcon;
  w.background = BackgroundOf(wc.hbrBackground);
  w.menu = menu;
  // The class's menu serves only when the caller passes none. Either way the window owns the menu
  // from here on, and DestroyWindow frees it.
  if (w.menu == nullptr && wc.lpszMenuName != nullptr) w.menu = LoadMenu(wc.hInstance, wc.lpszMenuName);
  w.outerWidth = width == CW_USEDEFAULT ? 400 : width;
  w.outerHeight = height == CW_USEDEFAULT ? 300 : height;
  int cw = w.outerWidth - 2 * kFrameWidth;
  int ch = w.outerHeight - 2 * kFrameWidth;
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits are compared; a plain border
  // must not cost the caption's height.
  if ((style & WS_CAPTION) == WS_CAPTION) ch -= kCaptionHeight;
  if (w.menu != nullptr) ch -= kMenuBarHeight;
  // A window smaller than its frame gets an empty client area; a negative size would turn into a
  // huge pixel count below.
  w.clientWidth = cw > 0 ? cw : 0;
  w.clientHeight = ch > 0 ? ch : 0;
  w.raster.assign(static_cast<std::size_t>(w.clientWidth) * w.clientHeight, w.background);
  if (platform::Host* host = platform::CurrentHost()) host->WindowCreated(hwnd);
  // A -1 from WM_CREATE refuses the window, which then goes through the full destruction,
  // WM_DESTROY included.
  if (w.proc != nullptr && w.proc(hwnd, WM_CREATE, 0, 0) == -1) DestroyWindow(hwnd);
  return IsWindow(hwnd) ? hwnd : nullptr;  // a handler may also have destroyed it
}

// Gives the earlier visibility, not success. Only a change from hidden to visible invalidates the
// client area, but the host hears of each call, as the command may still differ.
BOOL ShowWindow(HWND hwnd, int showCommand) {
  Window* w = Lookup(hwnd);
  if (w == nullptr) return FALSE;
  BOOL wasVisible = w->visible;
  w->visible = showCommand != SW_HIDE;
  if (w->visible && !wasVisible) InvalidateRect(hwnd, nullptr, TRUE);
  if (platform::Host* host = platform::CurrentHost()) host->WindowShown(hwnd, showCommand);
  return wasVisible;
}

namespace {

// Messages posted to windows that are gone are dropped, as the windowing
// system drops them; a drop they carried is released with them.
void PurgePostedForDeadWindows() {
  auto& posted = State().posted;
  for (auto it = posted.begin(); it != posted.end();) {
    // A message with a null handle is addressed to no window and stays.
    if (it->hwnd == nullptr || Lookup(it->hwnd) != nullptr) {
      ++it;
      continue;
    }
    if (it->message == WM_DROPFILES) DragFinish(reinterpret_cast<HDROP>(it->wParam));
    it = posted.erase(it);
  }
}

}  // namespace

// The destroying flag is set before the handler runs, which stops a nested call from starting
// over, while alive stays set so that the handle still works inside the handler.
BOOL DestroyWindow(HWND hwnd) {
  Window* w = Lookup(hwnd);
  if (w == nullptr || w->destroying) return FALSE;
  w->destroying = true;
  // The handler may still read the window and its controls.
  if (w->proc != nullptr) w->proc(hwnd, WM_DESTROY, 0, 0);
  // Then its controls and the dialogs it owns; the table may grow meanwhile.
  auto& windows = State().windows;
  for (std::size_t i = 1; i < windows.size(); ++i)
    if (windows[i].alive && windows[i].parent == hwnd) DestroyWindow(HandleOf<HWND>(i));
  if (w->kind == WindowKind::kDialog) {
    // The owner is enabled again only if this dialog was the one that disabled it.
    ReleaseWindow(w->parent, w->ownerHeld);
    w->ownerHeld = false;
  }
  // Cleared before the focus check and the purge, since both find dead windows through Lookup.
  w->alive = false;
  FreeMenu(w->menu);
  // The swap gives the pixel memory back, where clear() would keep it for an entry that stays in
  // the table.
  std::vector<COLORREF>().swap(w->raster);
  auto& state = State();
  if (Lookup(state.focus) == nullptr) state.focus = nullptr;
  PurgePostedForDeadWindows();
  if (platform::Host* host = platform::CurrentHost()) host->WindowDestroyed(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Lookup(hwnd) != nullptr; }

// Gives whether the window was disabled before, not whether the call worked.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = Lookup(hwnd);
  if (w == nullptr) return FALSE;
  BOOL wasDisabled = !w->enabled;
  w->enabled = enable != 0;
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = Lookup(hwnd);
  return w != nullptr && w->enabled;
}

namespace platform::detail {

// The caller keeps the answer and hands it to ReleaseWindow. With two nested boxes on one owner
// the outer gets true and the inner false, so closing the inner leaves the owner disabled.
bool HoldWindow(HWND hwnd) {
  if (!IsWindowEnabled(hwnd)) return false;  // already held by an outer box, or no window
  EnableWindow(hwnd, FALSE);
  return true;
}

void ReleaseWindow(HWND hwnd, bool held) {
  if (held) EnableWindow(hwnd, TRUE);
}

}  // namespace platform::detail

HWND GetParent(HWND hwnd) {
  Window* w = Lookup(hwnd);
  return w ? w->parent : nullptr;
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_SYSCOMMAND:  // the system menu's Close is the close box
      // The low four bits are masked off, so 0xF063 counts as SC_CLOSE too. WM_CLOSE goes through
      // the window's own procedure, which can decline to close.
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessage(hwnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    default:
      return 0;
  }
}

// Calls the procedure directly, so the handler has finished when this returns. A window without a
// procedure understands WM_SETTEXT only.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = Lookup(hwnd);
  if (w == nullptr) return 0;
  if (w->proc == nullptr) {
    if (message == WM_SETTEXT) SetWindowText(hwnd, reinterpret_cast<LPCSTR>(lParam));
    return 0;
  }
  return w->proc(hwnd, message, wParam, lParam);
}

void SetWindowText(HWND hwnd, LPCSTR text) {
  Window* w = Lookup(hwnd);
  if (w == nullptr) return;
  w->title = text ? text : "";
  platform::Host* host = platform::CurrentHost();
  if (host == nullptr) return;
  if (w->kind == WindowKind::kControl)
    host->ControlTextChanged(hwnd);
  else
    host->WindowTitleChanged(hwnd);
}

// The buffer is terminated even for a dead handle. With size 5 the title "Encode" gives "Enco" and
// 4.
int GetWindowText(HWND hwnd, LPSTR buffer, int size) {
  Window* w = Lookup(hwnd);
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = 0;
  if (w == nullptr) return 0;
  std::size_t n = w->title.size();
  if (n > static_cast<std::size_t>(size - 1)) n = static_cast<std::size_t>(size - 1);
  std::memcpy(buffer, w->title.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

// The region grows to the rectangle around both: {0,0,10,10} and {50,50,60,60} make {0,0,60,60}.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  Window* w = Lookup(hwnd);
  if (w == nullptr) return FALSE;
  RECT r = rect ? *rect : RECT{0, 0, w->clientWidth, w->clientHeight};
  if (r.left < 0) r.left = 0;
  if (r.top < 0) r.top = 0;
  if (r.right > w->clientWidth) r.right = w->clientWidth;
  if (r.bottom > w->clientHeight) r.bottom = w->clientHeight;
  if (r.right <= r.left || r.bottom <= r.top) {
    // An empty rectangle adds no area, but its erase request still joins an update already
    // pending.
    if (erase && w->updatePending) w->erasePending = true;
    return TRUE;
  }
  if (!w->updatePending) {
    w->update = r;
    w->updatePending = true;
    auto& due = State().needPaint;
    // ValidateRect leaves the window in this list, so it may still be there from an earlier
    // update.
    if (std::find(due.begin(), due.end(), hwnd) == due.end()) due.push_back(hwnd);
  } else {
    if (r.left < w->update.left) w->update.left = r.left;
    if (r.top < w->update.top) w->update.top = r.top;
    if (r.right > w->update.right) w->update.right = r.right;
    if (r.bottom > w->update.bottom) w->update.bottom = r.bottom;
  }
  if (erase) w->erasePending = true;
  ++w->invalidations;
  return TRUE;
}

// The region is kept as one rectangle, so only a rectangle that covers it
// all empties it; a smaller one leaves it whole (a paint too many, never one
// too few).
BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  Window* w = Lookup(hwnd);
  if (w == nullptr) return FALSE;
  if (rect != nullptr && (rect->left > w->update.left || rect->top > w->update.top ||
                          rect->right < w->update.right || rect->bottom < w->update.bottom))
    return TRUE;
  w->updatePending = false;
  w->erasePending = false;
  return TRUE;
}

namespace platform::detail {

// A handler that never validates would be asked to paint for ever, so the region is emptied for
// it. If the count goes from 7 to 8 meanwhile, the handler invalidated again and that region is
// kept for another paint.
LRESULT DeliverPaint(HWND hwnd) {
  Window* w = Lookup(hwnd);
  if (w == nullptr) return 0;
  unsigned long before = w->invalidations;
  LRESULT result = SendMessage(hwnd, WM_PAINT, 0, 0);
  // Looked up again because the handler may have destroyed the window.
  w = Lookup(hwnd);
  if (w != nullptr && w->updatePending && w->invalidations == before) ValidateRect(hwnd, nullptr);
  return result;
}

}  // namespace platform::detail

BOOL UpdateWindow(HWND hwnd) {
  Window* w = Lookup(hwnd);
  if (w == nullptr) return FALSE;
  // A hidden window keeps its region pending.
  if (w->updatePending && w->visible) DeliverPaint(hwnd);
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  Window* w = Lookup(hwnd);
  if (w == nullptr || rect == nullptr) return FALSE;
  *rect = RECT{0, 0, w->clientWidth, w->clientHeight};
  return TRUE;
}

// A named icon's handle is the address of its resource record, not a table index.
HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
  std::uintptr_t v = reinterpret_cast<std::uintptr_t>(name);
  if (v < 0x10000) return reinterpret_cast<HICON>(v);  // a stock icon by number
  const platform::IconResource* icon = platform::FindIconResource(instance, name);
  return reinterpret_cast<HICON>(const_cast<platform::IconResource*>(icon));
}

// The handle is the name pointer itself, so IDC_ARROW comes back as 32512 and a string is not
// copied.
HCURSOR LoadCursor(HINSTANCE, LPCSTR name) {
  return reinterpret_cast<HCURSOR>(const_cast<char*>(name));
}
