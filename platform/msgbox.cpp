#include "platform/msgbox.h"

#include <utility>

#include "platform/host.h"
#include "platform/internal/state.h"

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags) {
  auto& state = platform::detail::State();
  ++state.messageBoxes;
  int reason = std::exchange(state.nextBoxReason, 0);
  platform::Host* host = platform::CurrentHost();
  if (host == nullptr) return (flags & 0x0F) == MB_YESNO ? IDNO : ((flags & 0x0F) == MB_OK ? IDOK : IDCANCEL);
  // Modal: the owner takes no input while the box stands.
  bool held = platform::detail::HoldWindow(owner);
  int outer = std::exchange(state.boxReason, reason);
  int answer = host->ShowMessageBox(text ? text : "", caption ? caption : "Error", flags);
  state.boxReason = outer;
  platform::detail::ReleaseWindow(owner, held);
  return answer;
}

namespace platform {
unsigned long MessageBoxesShown() { return detail::State().messageBoxes; }
void SetMessageReason(int error) { detail::State().nextBoxReason = error; }
int MessageBoxReason() { return detail::State().boxReason; }
}  // namespace platform
