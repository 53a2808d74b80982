// Ground for the layer's own tests: the scripted host, and a main window of
// the program's class and size whose procedure records every message and
// hands it to a per-test handler first.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/api.h"
#include "platform/host.h"
#include "tests/support/test_support.h"

namespace layer_test {

struct Seen {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
};

class LayerTest : public testing_support::AppTest {
 protected:
  void SetUp() override;
  void TearDown() override;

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
