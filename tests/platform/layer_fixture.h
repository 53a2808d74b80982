// Ground for the layer's own tests: a start-up of the tests' own (their
// names, their resources, no help places), the scripted host, and a main
// window of the tests' class whose procedure records every message and hands
// it to a per-test handler first.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/api.h"
#include "platform/host.h"
#include "tests/platform/layer_resources.h"
#include "tests/support/layer_support.h"

namespace layer_test {

// The names the fixture hands the layer, as a program does at start-up.
constexpr char kDisplayName[] = "Probe";
constexpr char kProgramName[] = "probe";

// The main window's class (with the tests' menu and a white background) and
// its outer size.
constexpr char kWindowClass[] = "PROBEWIN";
constexpr int kWindowWidth = 320;
constexpr int kWindowHeight = 100;

struct Seen {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
};

class LayerTest : public testing_support::LayerFixture {
 protected:
  LayerTest();
  void SetUp() override;
  void TearDown() override;

  // Registers the main window's class with `proc` and shows a window of it.
  HWND MakeMainWindow(WNDPROC_T proc);
  // The main window, shown, with its first paint done and forgotten.
  HWND MakeWindow();
  // Dispatches what the queue holds, without waiting.
  void Pump();
  // The messages `hwnd` received, in order.
  std::vector<UINT> MessagesOf(HWND hwnd) const;
  std::size_t Count(UINT message) const;

  // Runs before the default handling; giving true means the message is handled.
  std::function<bool(HWND, UINT, WPARAM, LPARAM)> onMessage;
  std::vector<Seen> seen;
  HWND hwnd = nullptr;

  static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l);
  static LayerTest* current;
};

// A pixel of the client area.
COLORREF PixelAt(HWND hwnd, int x, int y);

}  // namespace layer_test
