// Dropped files: the drop handles that WM_DROPFILES carries.
#include "platform/shellapi.h"

#include <cstring>

#include "platform/host.h"
#include "platform/testing.h"
#include "platform/internal/state.h"

using namespace platform::detail;

void DragAcceptFiles(HWND hwnd, BOOL accept) {
  Window* w = Lookup(hwnd);
  if (w == nullptr) return;
  w->acceptsDrops = accept != 0;
  if (platform::Host* host = platform::CurrentHost()) host->DragAcceptChanged(hwnd);
}

UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size) {
  auto& drops = State().drops;
  std::size_t i = IndexOf(drop);
  if (i == 0 || i >= drops.size() || !drops[i].alive) return 0;
  const auto& paths = drops[i].paths;
  if (index == 0xFFFFFFFFu) return static_cast<UINT>(paths.size());
  if (index >= paths.size()) return 0;
  const std::string& p = paths[index];
  if (buffer == nullptr || size == 0) return static_cast<UINT>(p.size());
  std::size_t n = p.size() < size - 1 ? p.size() : size - 1;
  std::memcpy(buffer, p.data(), n);
  buffer[n] = 0;
  return static_cast<UINT>(n);
}

void DragFinish(HDROP drop) {
  auto& drops = State().drops;
  std::size_t i = IndexOf(drop);
  if (i == 0 || i >= drops.size()) return;
  drops[i].alive = false;
  drops[i].paths.clear();
}

namespace platform {

// Live drop handles, for tests that check every drop is released.
std::size_t OpenDropCount() {
  std::size_t n = 0;
  for (const auto& d : State().drops) n += d.alive ? 1 : 0;
  return n;
}

}  // namespace platform
