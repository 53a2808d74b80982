// Modal dialogs built from templates: their windows, controls and modal loop.
#include "platform/dialog.h"

#include <cstring>

#include "platform/host.h"
#include "platform/internal/state.h"
#include "platform/message.h"
#include "platform/window.h"

using namespace platform::detail;

namespace {

// The platform's default dialog handling, behind the application's procedure.
LRESULT DialogWindowProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = Lookup(dlg);
  if (w == nullptr) return 0;
  DLGPROC proc = w->dialogProc;
  if (proc != nullptr && proc(dlg, message, wParam, lParam)) return TRUE;
  switch (message) {
    case WM_CLOSE:  // the close box, and the system menu's Close, act as Cancel
      PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      return 0;
    case WM_PAINT:
    case WM_SYSCOMMAND:
      return DefWindowProc(dlg, message, wParam, lParam);
    default:
      return 0;
  }
}

HWND FirstTabStop(const Window& dlg) {
  for (HWND c : dlg.controls) {
    Window* cw = Lookup(c);
    if (cw != nullptr && (cw->style & WS_TABSTOP)) return c;
  }
  return nullptr;
}

}  // namespace

namespace platform::detail {

HWND BuildDialog(HINSTANCE instance, const DialogResource& resource, HWND owner, DLGPROC proc) {
  auto& windows = State().windows;
  windows.emplace_back();
  std::size_t index = windows.size() - 1;
  HWND dlg = HandleOf<HWND>(index);
  {
    Window& w = windows[index];
    w.alive = true;
    w.kind = WindowKind::kDialog;
    w.className = "#32770";
    w.proc = DialogWindowProc;
    w.title = resource.caption ? resource.caption : "";
    w.style = resource.style;
    w.parent = owner;
    w.instance = instance;
    w.dialogResource = &resource;
    w.dialogProc = proc;
    w.x = resource.x;
    w.y = resource.y;
    w.cx = resource.cx;
    w.cy = resource.cy;
  }
  for (const auto& c : resource.controls) {
    windows.emplace_back();
    HWND ctl = HandleOf<HWND>(windows.size() - 1);
    Window& cw = windows.back();
    cw.alive = true;
    cw.kind = WindowKind::kControl;
    cw.className = c.controlClass == ControlClass::kEdit     ? "EDIT"
                   : c.controlClass == ControlClass::kButton ? "BUTTON"
                                                            : "STATIC";
    cw.title = c.text ? c.text : "";
    cw.style = c.style;
    cw.parent = dlg;
    cw.instance = instance;
    cw.controlId = c.id;
    cw.controlClass = c.controlClass;
    cw.x = c.x;
    cw.y = c.y;
    cw.cx = c.cx;
    cw.cy = c.cy;
    windows[index].controls.push_back(ctl);
  }
  return dlg;
}

}  // namespace platform::detail

int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc) {
  const platform::DialogResource* resource = platform::FindDialogResource(instance, templateName);
  if (resource == nullptr) return -1;
  HWND previousFocus = GetFocus();
  HWND dlg = BuildDialog(instance, *resource, owner, proc);
  // The owner takes no input until EndDialog (or the dialog's end) releases it.
  Lookup(dlg)->ownerHeld = HoldWindow(owner);
  HWND first = FirstTabStop(*Lookup(dlg));
  if (SendMessage(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), 0) && first != nullptr)
    SetFocus(first);
  if (Window* w = Lookup(dlg)) {
    w->visible = true;
    if (!w->dialogEnded)
      if (platform::Host* host = platform::CurrentHost()) host->DialogOpened(dlg);
  }
  // Every message of the thread is dispatched, so the owner repaints and a
  // job that opened the dialog from its pump finds its window as it left it.
  for (;;) {
    Window* w = Lookup(dlg);
    if (w == nullptr || w->dialogEnded) break;
    MSG msg;
    if (!GetMessage(&msg, nullptr, 0, 0)) {
      // The end-of-program request ends the dialog and stays for the caller's loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  int result = 0;
  if (Window* w = Lookup(dlg)) {
    result = w->dialogResult;
    if (platform::Host* host = platform::CurrentHost()) host->DialogClosed(dlg);
    DestroyWindow(dlg);
  }
  if (IsWindow(previousFocus)) SetFocus(previousFocus);
  return result;
}

BOOL EndDialog(HWND dialog, int result) {
  Window* w = Lookup(dialog);
  if (w == nullptr || w->kind != WindowKind::kDialog) return FALSE;
  w->dialogEnded = true;
  w->dialogResult = result;
  ReleaseWindow(w->parent, w->ownerHeld);
  w->ownerHeld = false;
  // Wakes the modal loop when the call comes from outside a dispatch (the
  // host's own wait); the message goes with the dialog.
  PostMessage(dialog, WM_NULL, 0, 0);
  return TRUE;
}

HWND GetDlgItem(HWND dialog, int id) {
  Window* w = Lookup(dialog);
  if (w == nullptr) return nullptr;
  for (HWND c : w->controls) {
    Window* cw = Lookup(c);
    if (cw != nullptr && cw->controlId == id) return c;
  }
  return nullptr;
}

void SetDlgItemText(HWND dialog, int id, LPCSTR text) { SetWindowText(GetDlgItem(dialog, id), text); }

int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) {
  HWND c = GetDlgItem(dialog, id);
  if (c == nullptr) {
    if (buffer != nullptr && size > 0) buffer[0] = 0;
    return 0;
  }
  return GetWindowText(c, buffer, size);
}

HWND SetFocus(HWND hwnd) {
  HWND old = State().focus;
  if (hwnd != nullptr && Lookup(hwnd) == nullptr) return nullptr;
  State().focus = hwnd;
  if (platform::Host* host = platform::CurrentHost()) host->FocusChanged(hwnd);
  return old;
}

HWND GetFocus() { return State().focus; }

FARPROC MakeProcInstance(FARPROC proc, HINSTANCE) { return proc; }
void FreeProcInstance(FARPROC) {}
