/*
 * Runs a real window on the layer and keeps a log of the messages it gets. A window procedure has
 * no object, so SetUp publishes the running test through `current`, and Proc uses it to log each
 * message, offer it to the test's handler and then apply the defaults. MakeWindow pumps the queue
 * and clears the log, so a test starts from an empty one.
 */
#include "tests/platform/layer_fixture.h"

#include <cstdint>

namespace layer_test {

LayerTest* LayerTest::current = nullptr;

LayerTest::LayerTest() : LayerFixture({kDisplayName, kProgramName, {}, LayerResources()}) {}

void LayerTest::SetUp() {
  LayerFixture::SetUp();
  current = this;
}

void LayerTest::TearDown() {
  // Cleared before the base tears down, so a message arriving then takes Proc's default path and
  // does not reach this test.
  current = nullptr;
  LayerFixture::TearDown();
}

LRESULT LayerTest::Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (current == nullptr) return DefWindowProc(h, m, w, l);
  current->seen.push_back({h, m, w});
  if (current->onMessage && current->onMessage(h, m, w, l)) return 0;
  if (m == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

HWND LayerTest::MakeMainWindow(WNDPROC_T proc) {
  WNDCLASS wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
  wc.lpszMenuName = kMenuName;
  wc.lpszClassName = kWindowClass;
  RegisterClass(&wc);
  HWND h = CreateWindow(kWindowClass, kDisplayName, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                        CW_USEDEFAULT, CW_USEDEFAULT, kWindowWidth, kWindowHeight, nullptr, nullptr, instance, nullptr);
  ShowWindow(h, SW_SHOWNORMAL);
  return h;
}

HWND LayerTest::MakeWindow() {
  hwnd = MakeMainWindow(Proc);
  Pump();
  seen.clear();
  return hwnd;
}

void LayerTest::Pump() {
  MSG m;
  for (int n = 0; PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++n) {
    // Stops a window that keeps posting to itself from hanging the run.
    if (n == 10000) {
      ADD_FAILURE() << "the queue never empties (message " << m.message << ")";
      return;
    }
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

std::vector<UINT> LayerTest::MessagesOf(HWND h) const {
  std::vector<UINT> out;
  for (const Seen& s : seen)
    if (s.hwnd == h) out.push_back(s.message);
  return out;
}

std::size_t LayerTest::Count(UINT message) const {
  std::size_t n = 0;
  for (const Seen& s : seen) n += s.message == message ? 1 : 0;
  return n;
}

COLORREF PixelAt(HWND hwnd, int x, int y) {
  // Pixels lie row by row: at a width of 300, (5, 2) is index 605.
  return platform::ClientPixels(hwnd)[static_cast<std::size_t>(y) * platform::ClientWidth(hwnd) + x];
}

}  // namespace layer_test
