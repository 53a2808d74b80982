#include "platform/msgbox.h"

#include "platform/host.h"

int MessageBox(HWND, LPCSTR text, LPCSTR caption, UINT flags) {
  platform::Host* host = platform::CurrentHost();
  if (host == nullptr) return (flags & 0x0F) == MB_YESNO ? IDNO : ((flags & 0x0F) == MB_OK ? IDOK : IDCANCEL);
  return host->ShowMessageBox(text ? text : "", caption ? caption : "Error", flags);
}
