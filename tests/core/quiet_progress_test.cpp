// The batched progress count of the Base64 streams' fast loops: the units it
// allows are exactly those at which AdvanceProgress would do nothing but
// count, and counting them in one sum leaves the same counters.
#include <algorithm>
#include <chrono>
#include <cstdint>

#include "core/helpers.h"
#include "tests/support/test_support.h"

namespace {

class QuietProgressTest : public testing_support::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    MakeMainWindow();
  }
};

struct Counters {
  std::uint32_t bytesPerStep, stepCounter;
  WORD pumpCounter;
};

// Whether the next AdvanceProgress lets a message through or steps the bar:
// the poll count or the bar's counter shows it.
bool NextUnitHasWork(const platform::ScriptedHost& host) {
  unsigned long long polls = host.polls;
  std::uint32_t before = appState.stepCounter;
  std::int16_t bar = appState.progressSteps;
  AdvanceProgress();
  bool stepped = appState.stepCounter != before + 1 || appState.progressSteps != bar;
  return host.polls != polls || stepped;
}

// `n` units from the counters of `start`, counted one AdvanceProgress at a
// time and then in one CountQuietUnits: the same counters, the bar unmoved.
void ExpectOneSumCountsLikeSingleUnits(const Counters& start, std::uint32_t n) {
  appState.stepCounter = start.stepCounter;
  appState.pumpCounter = start.pumpCounter;
  for (std::uint32_t i = 0; i < n; ++i) AdvanceProgress();
  Counters one{0, appState.stepCounter, appState.pumpCounter};
  appState.stepCounter = start.stepCounter;
  appState.pumpCounter = start.pumpCounter;
  CountQuietUnits(n);
  EXPECT_EQ(appState.stepCounter, one.stepCounter) << n << " units";
  EXPECT_EQ(appState.pumpCounter, one.pumpCounter) << n << " units";
  EXPECT_EQ(appState.progressSteps, 0);
}

TEST_F(QuietProgressTest, AllowsTheUnitsBeforeTheNextPumpOrStepAndNoMore) {
  const std::uint32_t kMax = UINT32_MAX;
  // bytesPerStep and the counter: steps near and far, 0 (no step within a
  // job), a counter already past bytesPerStep (it comes round only after the
  // 32-bit wrap), and counters about to wrap.
  const std::pair<std::uint32_t, std::uint32_t> steps[] = {
      {0, 0},   {0, 5},     {1, 0},         {2, 1},        {3, 0},         {7, 3},    {10, 9},
      {100, 0}, {100, 50},  {1000, 998},    {5, 9},        {0, kMax},      {0, kMax - 2},
      {kMax, 0}, {kMax, kMax - 1}, {kMax, kMax - 150}, {65536, 65500}, {3, kMax},
  };
  for (auto [perStep, counter] : steps) {
    for (WORD pump = 0; pump < 100; ++pump) {
      SCOPED_TRACE(testing::Message() << "bytesPerStep " << perStep << ", stepCounter " << counter
                                      << ", pumpCounter " << pump);
      appState.bytesPerStep = perStep;
      appState.stepCounter = counter;
      appState.pumpCounter = pump;
      appState.progressSteps = 0;
      std::uint32_t quiet = QuietProgressUnits();
      ASSERT_LE(quiet, 99u);  // a message is let through every 100 units
      for (std::uint32_t i = 0; i < quiet; ++i) ASSERT_FALSE(NextUnitHasWork(*host)) << "unit " << i + 1;
      ASSERT_TRUE(NextUnitHasWork(*host)) << "unit " << quiet + 1;
    }
  }
}

TEST_F(QuietProgressTest, CountingQuietUnitsInOneSumEqualsCountingThemOneByOne) {
  const Counters starts[] = {{0, 0, 0}, {7, 3, 42}, {1000, 998, 99}, {5, 9, 0}, {UINT32_MAX, UINT32_MAX - 40, 17},
                             {0, UINT32_MAX - 3, 60}};
  for (const Counters& start : starts) {
    SCOPED_TRACE(testing::Message() << start.bytesPerStep << "/" << start.stepCounter << "/" << start.pumpCounter);
    appState.bytesPerStep = start.bytesPerStep;
    appState.stepCounter = start.stepCounter;
    appState.pumpCounter = start.pumpCounter;
    appState.progressSteps = 0;
    std::uint32_t quiet = QuietProgressUnits();
    for (std::uint32_t n = 0; n <= quiet; ++n) ExpectOneSumCountsLikeSingleUnits(start, n);
  }
}

// A host that was asked a moment ago and wants asking only every hour: the
// pumps of the next units have nothing to let through, and the count runs
// over them, up to the step or kQuietPumps pumps; a message posted, a paint
// due or a host asked at every pump keeps it to the next pump.
TEST_F(QuietProgressTest, RunsOverPumpsThatHaveNothingToLetThrough) {
  MSG m;
  host->pollInterval = std::chrono::hours(1);
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  ASSERT_TRUE(platform::QueueIdle());
  const Counters starts[] = {{0, 0, 0}, {0, 0, 99}, {1000, 0, 42}, {100001, 0, 0}, {250, 3, 17}};
  for (const Counters& start : starts) {
    SCOPED_TRACE(testing::Message() << start.bytesPerStep << "/" << start.stepCounter << "/" << start.pumpCounter);
    appState.bytesPerStep = start.bytesPerStep;
    appState.stepCounter = start.stepCounter;
    appState.pumpCounter = start.pumpCounter;
    std::uint32_t toStep = start.bytesPerStep - start.stepCounter - 1u;
    std::uint32_t quiet = QuietProgressUnits();
    EXPECT_EQ(quiet, std::min(toStep, 99u - start.pumpCounter + 100 * kQuietPumps));
    // The same counters as one AdvanceProgress per unit, with nothing let
    // through and the bar unmoved.
    for (std::uint32_t n : {0u, 1u, 99u, 100u, 12345u, quiet}) {
      if (n > quiet) continue;
      appState.progressSteps = 0;
      unsigned long long polls = host->polls;
      ExpectOneSumCountsLikeSingleUnits(start, n);
      EXPECT_EQ(host->polls, polls);
    }
  }
  appState.bytesPerStep = 0;
  appState.stepCounter = 0;
  appState.pumpCounter = 10;
  PostMessage(appState.hMainWnd, WM_USER, 0, 0);
  EXPECT_EQ(QuietProgressUnits(), 89u) << "a posted message";
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  InvalidateRect(appState.hMainWnd, nullptr, FALSE);
  EXPECT_EQ(QuietProgressUnits(), 89u) << "a paint due";
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  EXPECT_GT(QuietProgressUnits(), 89u) << "idle again";
  host->pollInterval = std::chrono::microseconds(0);
  EXPECT_EQ(QuietProgressUnits(), 89u) << "a host asked at every pump";
}

}  // namespace
