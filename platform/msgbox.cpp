#include "platform/msgbox.h"

#include "platform/host.h"
#include "platform/internal/state.h"

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags) {
  ++platform::detail::State().messageBoxes;
  platform::Host* host = platform::CurrentHost();
  if (host == nullptr) return (flags & 0x0F) == MB_YESNO ? IDNO : ((flags & 0x0F) == MB_OK ? IDOK : IDCANCEL);
  // Modal: the owner takes no input while the box stands.
  bool held = platform::detail::HoldWindow(owner);
  int answer = host->ShowMessageBox(text ? text : "", caption ? caption : "Error", flags);
  platform::detail::ReleaseWindow(owner, held);
  return answer;
}

namespace platform {
unsigned long MessageBoxesShown() { return detail::State().messageBoxes; }
}  // namespace platform
