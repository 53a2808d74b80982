// The message queue's order of service and the paint messages it makes.
#include <gtest/gtest.h>

#include "platform/api.h"
#include "platform/host.h"
#include "shell/appstate.h"
#include "tests/support/test_support.h"

namespace {

struct Seen {
  std::vector<UINT> messages;
};
Seen* seen = nullptr;

LRESULT RecordingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (seen) seen->messages.push_back(m);
  if (m == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

class QueueTest : public testing_support::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    seen = &record;
    hwnd = MakeMainWindow(RecordingProc);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);  // the first paint
    record.messages.clear();
  }
  void TearDown() override {
    seen = nullptr;
    AppTest::TearDown();
  }
  Seen record;
  HWND hwnd = nullptr;
};

TEST_F(QueueTest, PostedMessagesComeBeforeQuitAndQuitBeforePaint) {
  InvalidateRect(hwnd, nullptr, FALSE);
  PostQuitMessage(3);
  PostMessage(hwnd, WM_USER + 1, 0, 0);
  PostMessage(hwnd, WM_USER + 2, 0, 0);
  MSG m;
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_USER + 1u);
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_USER + 2u);
  EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 3u);
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_PAINT);
}

TEST_F(QueueTest, PaintIsSynthesizedUntilValidatedAndUpdateWindowPaintsAtOnce) {
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  InvalidateRect(hwnd, nullptr, FALSE);
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
  EXPECT_EQ(record.messages, std::vector<UINT>{WM_PAINT});
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  UpdateWindow(hwnd);  // nothing to paint: no message
  EXPECT_EQ(record.messages.size(), 1u);
}

TEST_F(QueueTest, PeekTakesAtMostOneMessage) {
  PostMessage(hwnd, WM_USER, 0, 0);
  PostMessage(hwnd, WM_USER, 0, 0);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(QueueTest, DestroySendsDestroyAtOnceAndLaterCallsAreHarmless) {
  EXPECT_TRUE(DestroyWindow(hwnd));
  EXPECT_EQ(record.messages, std::vector<UINT>{WM_DESTROY});
  EXPECT_FALSE(DestroyWindow(hwnd));
  EXPECT_FALSE(InvalidateRect(hwnd, nullptr, TRUE));
  SetWindowText(hwnd, "x");
  EXPECT_FALSE(UpdateWindow(hwnd));
  EXPECT_FALSE(PostMessage(hwnd, WM_USER, 0, 0));
  EXPECT_EQ(record.messages.size(), 1u);
}

TEST_F(QueueTest, ErasingRepaintClearsTheRasterKeepingRepaintDoesNot) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT r{0, 0, 10, 10};
  FillRect(dc, &r, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EndPaint(hwnd, &ps);  // nothing was invalid: the clip is empty
  EXPECT_EQ(platform::ClientPixels(hwnd)[0], 0xFFFFFFu);

  InvalidateRect(hwnd, nullptr, FALSE);
  dc = BeginPaint(hwnd, &ps);
  FillRect(dc, &r, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EndPaint(hwnd, &ps);
  EXPECT_EQ(platform::ClientPixels(hwnd)[0], 0x000000u);

  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);  // DefWindowProc paints nothing and keeps the background
  EXPECT_EQ(platform::ClientPixels(hwnd)[0], 0x000000u);
  InvalidateRect(hwnd, nullptr, FALSE);
  InvalidateRect(hwnd, nullptr, TRUE);  // the erase request is ORed in
  UpdateWindow(hwnd);
  EXPECT_EQ(platform::ClientPixels(hwnd)[0], 0xFFFFFFu);
}

TEST_F(QueueTest, HostIsPolledFromPeekOnlyWhenTheQueueIsEmpty) {
  PostMessage(hwnd, WM_USER, 0, 0);
  MSG m;
  unsigned long long before = host->polls;
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(host->polls, before);
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(host->polls, before + 1);
}

}  // namespace
