/*
 * Wraps the layer's fixture with the application's own state: SetUp builds the layer first, then
 * the state, and TearDown undoes them in reverse. MakeMainWindow relies on the instance handle
 * SetUp stores.
 */
#include "tests/support/test_support.h"

#include <cstdint>
#include <string>

#include "platform/api.h"
#include "resources/resource_ids.h"
#include "core/appstate.h"
#include "core/bar.h"

namespace testing_support {

// What the program's start-up hands the layer, but for the help file's
// place: the source tree's.
AppTest::AppTest()
    : LayerFixture({"Ondrix", "ondrix", {std::string(ONDRIX_SOURCE_DIR) + "/docs/"}, OndrixResources()}) {}

void AppTest::SetUp() {
  LayerFixture::SetUp();
  ResetAppState();
  // Must follow the reset, which would wipe it.
  appState.hInstance = instance;
}

void AppTest::TearDown() {
  // Streams a case left open are discarded while the layer still stands; nulling the fields leaves
  // no dangling pointer.
  for (Stream** s : {&appState.decodeIn, &appState.decodeOut, &appState.encodeIn, &appState.encodeOut}) {
    if (*s != nullptr) platform::StreamDiscard(*s);
    *s = nullptr;
  }
  LayerFixture::TearDown();
}

namespace {
LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_DESTROY) {
    // Ends the case's message loop once the window is destroyed.
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}
}  // namespace

HWND AppTest::MakeMainWindow(WNDPROC_T proc) {
  WNDCLASS wc{};
  wc.lpfnWndProc = proc ? proc : PlainProc;
  wc.hInstance = appState.hInstance;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
  wc.lpszMenuName = "B64WIN";
  wc.lpszClassName = "B64WIN";
  RegisterClass(&wc);
  HWND h = CreateWindow("B64WIN", "Ondrix", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
                        CW_USEDEFAULT, CW_USEDEFAULT, kWindowWidth, kWindowHeight, nullptr, nullptr, appState.hInstance, nullptr);
  // Set only after creation returns, so a `proc` handling WM_CREATE must use its own handle
  // argument.
  appState.hMainWnd = h;
  ShowWindow(h, SW_SHOWNORMAL);
  return h;
}

}  // namespace testing_support
