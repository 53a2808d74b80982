// The message queue: order of service, filters, paint messages, and the
// polls that bring the host's events in.
#include <chrono>
#include <thread>

#include "tests/platform/layer_fixture.h"

namespace {

using layer_test::LayerTest;

// Each queue test starts with a live window in hwnd. Messages reach it by posting, by invalidation
// or from the scripted host, and the tests take them with PeekMessage, GetMessage or Pump. What
// the window procedure received is checked separately, through seen, Count and MessagesOf.
class QueueTest : public LayerTest {
 protected:
  void SetUp() override {
    // An override replaces the base's SetUp, so the base must be called here, before the window is
    // made.
    LayerTest::SetUp();
    MakeWindow();
  }
};

TEST_F(QueueTest, PostedMessagesComeBeforeQuitAndQuitBeforePaint) {
  // The requests are made in the reverse of the order they must be served in, so plain first-in,
  // first-out service would fail this test.
  InvalidateRect(hwnd, nullptr, FALSE);
  PostQuitMessage(3);
  PostMessage(hwnd, WM_USER + 1, 0, 0);
  PostMessage(hwnd, WM_USER + 2, 0, 0);
  MSG m;
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_USER + 1u);
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_USER + 2u);
  // GetMessage returns false for the quit yet still fills m, which is how a loop reads the exit
  // code, here 3, from wParam.
  EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 3u);
  // Taking the quit used it up. If it stayed, it would come again here ahead of the paint that has
  // been due since the first line.
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_PAINT);
}

TEST_F(QueueTest, PeekWithRemoveTakesOneMessageAndWithoutRemoveLeavesIt) {
  PostMessage(hwnd, WM_USER + 1, 11, 0);
  PostMessage(hwnd, WM_USER + 2, 22, 0);
  MSG m;
  // The peek without removal must leave message 11 at the head, so the next peek gives 11 again,
  // and only the one after it reaches 22.
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.wParam, 11u);
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.wParam, 11u);
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.wParam, 22u);
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_TRUE(seen.empty());  // taking is not dispatching
}

TEST_F(QueueTest, FiltersChooseByWindowAndRangeButNeverHoldBackTheQuit) {
  WNDCLASS wc{};
  wc.lpfnWndProc = LayerTest::Proc;
  wc.lpszClassName = "OTHER";
  RegisterClass(&wc);
  HWND other = CreateWindow("OTHER", "", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, instance, nullptr);
  PostMessage(hwnd, WM_USER, 1, 0);
  PostMessage(other, WM_USER, 2, 0);
  PostMessage(hwnd, WM_COMMAND, 3, 0);
  MSG m;
  // Each filtered peek has to pass over message 1 at the head: first by window to reach 2, then by
  // range to reach 3. Message 1 keeps its place.
  ASSERT_TRUE(PeekMessage(&m, other, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.wParam, 2u);
  ASSERT_TRUE(PeekMessage(&m, nullptr, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_FALSE(PeekMessage(&m, other, 0, 0, PM_REMOVE));
  PostQuitMessage(5);
  // The quit names no window and lies outside the WM_COMMAND range, yet it answers this filter.
  // Otherwise a loop that peeks with a narrow filter could miss the end of the program.
  ASSERT_TRUE(PeekMessage(&m, other, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(m.message, WM_QUIT);
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.wParam, 1u);
}

TEST_F(QueueTest, PaintIsSynthesizedUntilValidatedAndUpdateWindowPaintsAtOnce) {
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  InvalidateRect(hwnd, nullptr, FALSE);
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));  // not removed: still due
  EXPECT_EQ(m.message, WM_PAINT);
  EXPECT_EQ(m.hwnd, hwnd);
  // Invalidating a window that is already due adds no second paint: a single UpdateWindow leaves
  // nothing for the peek below.
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
  // The two paints peeked above were never dispatched, so the only one recorded is the one
  // UpdateWindow sent straight to the procedure.
  EXPECT_EQ(MessagesOf(hwnd), std::vector<UINT>{WM_PAINT});
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  UpdateWindow(hwnd);  // nothing to paint: no message
  EXPECT_EQ(Count(WM_PAINT), 1u);
}

TEST_F(QueueTest, HiddenWindowsGetNoPaintUntilShown) {
  ShowWindow(hwnd, SW_HIDE);
  InvalidateRect(hwnd, nullptr, TRUE);
  // Both ways to a paint are tried while the window is hidden: directly by UpdateWindow and
  // through the queue by Pump.
  UpdateWindow(hwnd);
  Pump();
  EXPECT_EQ(Count(WM_PAINT), 0u);
  ShowWindow(hwnd, SW_SHOWNORMAL);
  Pump();
  EXPECT_EQ(Count(WM_PAINT), 1u);
}

// A procedure that never begins a paint would otherwise be given paint
// messages for ever, and a loop that pumps until the queue is empty would
// never end.
TEST_F(QueueTest, APaintThatNeverValidatesIsDeliveredOnce) {
  // Returning true marks the message as handled, so the paint ends here without a BeginPaint to
  // validate the window.
  onMessage = [](HWND, UINT m, WPARAM, LPARAM) { return m == WM_PAINT; };
  InvalidateRect(hwnd, nullptr, TRUE);
  Pump();
  EXPECT_EQ(Count(WM_PAINT), 1u);
  // A new invalidation earns one new delivery, which UpdateWindow makes. The Pump after it must
  // add none, so the count goes from 1 to 2 and stops.
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
  Pump();
  EXPECT_EQ(Count(WM_PAINT), 2u);
}

TEST_F(QueueTest, AnInvalidationDuringThePaintAsksForOneMorePaint) {
  int invalidations = 1;
  onMessage = [&](HWND h, UINT m, WPARAM, LPARAM) {
    if (m != WM_PAINT) return false;
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    EndPaint(h, &ps);
    // This comes after BeginPaint and EndPaint have validated the window, so it counts as a new
    // request. The first paint finds the counter at 1 and invalidates; the second finds 0 and does
    // not, which makes two paints.
    if (invalidations-- > 0) InvalidateRect(h, nullptr, FALSE);
    return true;
  };
  InvalidateRect(hwnd, nullptr, FALSE);
  Pump();
  EXPECT_EQ(Count(WM_PAINT), 2u);
}

TEST_F(QueueTest, TheHostIsAskedBeforeAPaintIsSynthesized) {
  InvalidateRect(hwnd, nullptr, FALSE);
  // The command is set to arrive at the very next poll, while the paint is already due. It can
  // only win if the peek polls first and then looks at the queue again before it makes up a paint.
  host->AtPoll(host->polls + 1, [this] { platform::HostCommand(hwnd, layer_test::kCmdStart); });
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_COMMAND);
  EXPECT_EQ(m.wParam, layer_test::kCmdStart);
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_PAINT);
}

TEST_F(QueueTest, HostIsPolledFromPeekOnlyWhenTheQueueIsEmpty) {
  PostMessage(hwnd, WM_USER, 0, 0);
  MSG m;
  // Polls are compared with a starting count, since setting up the window may already have polled.
  unsigned long long before = host->polls;
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(host->polls, before);
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(host->polls, before + 1);
  EXPECT_EQ(platform::HostPollCount(), host->polls);
}

// A real host is asked at most once per poll interval; what is already in
// the queue is served all the same.
TEST_F(QueueTest, PeekAsksAHostAtMostOncePerPollInterval) {
  using std::chrono::steady_clock;
  constexpr auto kInterval = std::chrono::milliseconds(50);
  host->pollInterval = kInterval;
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  // The clock is read after the empty peek above has made its poll, which starts the interval.
  auto firstPoll = steady_clock::now();
  unsigned long long polls = host->polls;
  ASSERT_GE(polls, 1u);
  // Every round has one peek that finds a message and one that finds the queue empty. Without the
  // interval, the empty ones alone would make 1000 polls.
  for (int i = 0; i < 1000; ++i) {
    PostMessage(hwnd, WM_USER, static_cast<WPARAM>(i), 0);
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, static_cast<WPARAM>(i));
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  }
  // Only a machine stalled for the whole interval may have seen a second poll.
  if (steady_clock::now() - firstPoll < kInterval) {
    EXPECT_EQ(host->polls, polls);
  }

  // 60 ms is past the 50 ms interval, so the next empty peek must poll again, exactly once.
  std::this_thread::sleep_for(kInterval + std::chrono::milliseconds(10));
  unsigned long long beforeDue = host->polls;
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(host->polls, beforeDue + 1);
}

// A command can arrive in the middle of a job: the job pumps every 100
// units, and the third pump's poll delivers it.
TEST_F(QueueTest, ACommandArrivesAtTheScriptedPumpOfAJob) {
  int unitOfCommand = -1;
  int unit = 0;
  onMessage = [&](HWND, UINT m, WPARAM w, LPARAM) {
    if (m == WM_COMMAND && w == layer_test::kCmdGrid) unitOfCommand = unit;
    return false;
  };
  // The job peeks at units 100, 200 and 300 with nothing queued, so each peek makes one poll and
  // the third from now falls at unit 300.
  host->AtPoll(host->polls + 3, [this] { platform::HostCommand(hwnd, layer_test::kCmdGrid); });
  // The loop counts in the outer variable, not one of its own, because onMessage reads it to note
  // when the command came.
  for (unit = 1; unit <= 1000; ++unit) {
    if (unit % 100 != 0) continue;
    MSG m;
    if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  }
  EXPECT_EQ(unitOfCommand, 300);
  EXPECT_EQ(Count(WM_COMMAND), 1u);
}

TEST_F(QueueTest, GetMessageWaitsOneIdleActionAtATime) {
  std::vector<int> order;
  // This action posts nothing, so GetMessage has to wait a second time. The next action posts the
  // message that ends the call, hence two waits.
  host->WhenIdle([&] { order.push_back(1); });
  host->WhenIdle([&] {
    order.push_back(2);
    PostMessage(hwnd, WM_USER, 0, 0);
  });
  unsigned long long polls = host->polls;
  MSG m;
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_USER);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(host->waits, 2u);
  EXPECT_EQ(host->polls, polls);  // waits are not PeekMessage's polls
}

// The loop of a program under test always ends: a wait with nothing left
// closes the windows, and one that would not close is destroyed.
struct EndCase {
  const char* name;
  bool withHost;
  bool refusesClose;
};
// GoogleTest finds this by argument type and prints the case's name in place of its raw bytes.
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class LoopEndTest : public LayerTest, public testing::WithParamInterface<EndCase> {};

TEST_P(LoopEndTest, AMessageLoopEndsWhenNothingIsLeftToWaitFor) {
  const EndCase& c = GetParam();
  MakeWindow();
  if (!c.withHost) host.reset();
  // Swallowing WM_CLOSE keeps the window alive after the polite request, so only a forced
  // destruction can let the loop end.
  if (c.refusesClose) onMessage = [](HWND, UINT m, WPARAM, LPARAM) { return m == WM_CLOSE; };
  MSG m;
  int dispatched = 0;
  while (GetMessage(&m, nullptr, 0, 0)) {
    DispatchMessage(&m);
    // The limit turns a loop that would run for ever into a failed test.
    ASSERT_LT(++dispatched, 100) << "the loop does not end";
  }
  EXPECT_FALSE(IsWindow(hwnd));
  // Even a window that refuses is asked to close only once, and it still gets its WM_DESTROY.
  EXPECT_EQ(Count(WM_CLOSE), 1u);
  EXPECT_EQ(Count(WM_DESTROY), 1u);
}

INSTANTIATE_TEST_SUITE_P(Waits, LoopEndTest,
                         testing::Values(EndCase{"ScriptExhausted", true, false}, EndCase{"NoHost", false, false},
                                         EndCase{"WindowRefusesToClose", true, true},
                                         EndCase{"NoHostWindowRefusesToClose", false, true}),
                         [](const testing::TestParamInfo<EndCase>& i) { return std::string(i.param.name); });

}  // namespace
