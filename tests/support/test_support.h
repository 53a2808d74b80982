// Shared ground for the application's tests: the layer's ground
// (tests/support/layer_support.h) with the product's resources, names and
// help file, and the state of start-up per case.
#pragma once

#include "platform/types.h"
#include "tests/support/layer_support.h"

namespace testing_support {

// Base class of test cases that run application code: each case starts from
// the state of start-up (every field 0), a clean layer with the resources
// registered, a scripted host, and the current directory in a scratch dir.
class AppTest : public LayerFixture {
 protected:
  AppTest();
  void SetUp() override;
  void TearDown() override;
  // Registers a main window like the program's (class "B64WIN", of its size)
  // with a window procedure that handles nothing, unless `proc` is given.
  HWND MakeMainWindow(WNDPROC_T proc = nullptr);
};

}  // namespace testing_support
