// The layer's own tables of windows, menus and drops, shared by its sources.
// Nothing outside platform/ includes this header.
#pragma once

#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "platform/resource.h"
#include "platform/types.h"
#include "platform/window.h"

namespace platform::detail {

struct ClassEntry {
  std::string name;
  WNDCLASS wc;
};

enum class WindowKind { kTop, kDialog, kControl };

struct Window {
  bool alive = false;
  bool destroying = false;  // WM_DESTROY is on its way: a second DestroyWindow does nothing
  WindowKind kind = WindowKind::kTop;
  std::string className;
  WNDPROC_T proc = nullptr;
  std::string title;  // a control's text, too
  DWORD style = 0;
  HWND parent = nullptr;  // a control's dialog, a dialog's owner
  HMENU menu = nullptr;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  COLORREF background = 0xFFFFFF;
  int outerWidth = 0, outerHeight = 0;
  int clientWidth = 0, clientHeight = 0;
  bool visible = false;
  bool enabled = true;
  bool acceptsDrops = false;
  // Update region, kept as its bounding rectangle.
  bool updatePending = false;
  RECT update{};
  bool erasePending = false;
  unsigned long invalidations = 0;  // counts the calls that added to the region
  std::vector<COLORREF> raster;
  // Between BeginPaint and EndPaint: the clip and the selected pen and brush.
  bool painting = false;
  RECT paintClip{};
  HGDIOBJ pen = nullptr;
  HGDIOBJ brush = nullptr;
  // Dialog.
  const DialogResource* dialogResource = nullptr;
  DLGPROC dialogProc = nullptr;
  bool dialogEnded = false;
  int dialogResult = 0;
  bool ownerHeld = false;  // DialogBox disabled the owner and re-enables it at the end
  std::vector<HWND> controls;
  // Control.
  int controlId = -1;
  ControlClass controlClass = ControlClass::kStatic;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
};

struct MenuEntry {
  bool alive = false;
  struct Item {
    std::string text;
    UINT id = 0;
    bool checked = false;
    bool checkable = false;  // the application has set or cleared its check mark
    HMENU popup = nullptr;
  };
  std::vector<Item> items;
};

struct DropEntry {
  bool alive = false;
  std::vector<std::string> paths;
};

struct Tables {
  std::vector<ClassEntry> classes;
  std::deque<Window> windows{1};  // index 0 is the null handle; a deque keeps references stable
  std::deque<MenuEntry> menus{1};
  std::deque<DropEntry> drops{1};
  std::deque<MSG> posted;
  bool quitPending = false;
  int quitCode = 0;
  HWND focus = nullptr;
  std::vector<HWND> needPaint;  // windows whose update region may be pending
  std::chrono::nanoseconds lastPoll{0};  // the coarse monotonic clock
  unsigned long long pollCount = 0;
  std::vector<HWND> closeAsked;  // what the last CloseEverything asked to close
  unsigned long messageBoxes = 0;  // boxes the application asked for with MessageBox
  int nextBoxReason = 0;  // SetMessageReason's, for the next MessageBox
  int boxReason = 0;      // the reason of the MessageBox standing
};

Tables& State();

template <typename H>
inline std::size_t IndexOf(H handle) {
  return reinterpret_cast<std::uintptr_t>(handle);
}
template <typename H>
inline H HandleOf(std::size_t index) {
  return reinterpret_cast<H>(static_cast<std::uintptr_t>(index));
}

// The live window behind a handle, or null.
Window* Lookup(HWND hwnd);
MenuEntry* LookupMenu(HMENU menu);
const ClassEntry* FindClass(const char* name);

// Case-insensitive comparison of ASCII names (templates, classes, icons).
bool SameName(const char* a, const char* b);

HMENU BuildMenu(const MenuResource& resource);
// Releases a menu with its submenus.
void FreeMenu(HMENU menu);
HWND BuildDialog(HINSTANCE instance, const DialogResource& resource, HWND owner, DLGPROC proc);

// Sends WM_PAINT now. When the procedure left the region pending and nothing
// was invalidated meanwhile, the region is validated, so that a procedure that
// never calls BeginPaint cannot make the queue give paint messages for ever.
LRESULT DeliverPaint(HWND hwnd);

// Disables `hwnd` for a modal box or dialog it owns; gives true when it did,
// and then ReleaseWindow re-enables it.
bool HoldWindow(HWND hwnd);
void ReleaseWindow(HWND hwnd, bool held);

// Sizes of the frame, caption and menu bar that the outer size includes.
constexpr int kFrameWidth = 1;
constexpr int kCaptionHeight = 18;
constexpr int kMenuBarHeight = 19;

// Resets every table (tests start each case from a clean layer).
void ResetForTests();

}  // namespace platform::detail
