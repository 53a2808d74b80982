// The batched progress count of the Base64 streams' fast loops: the units it
// allows are exactly those at which AdvanceProgress would do nothing but
// count, and counting them in one sum leaves the same counters.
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
    std::uint32_t quiet = QuietProgressUnits();
    for (std::uint32_t n = 0; n <= quiet; ++n) {
      appState.stepCounter = start.stepCounter;
      appState.pumpCounter = start.pumpCounter;
      for (std::uint32_t i = 0; i < n; ++i) AdvanceProgress();
      Counters one{0, appState.stepCounter, appState.pumpCounter};
      appState.stepCounter = start.stepCounter;
      appState.pumpCounter = start.pumpCounter;
      CountQuietUnits(n);
      EXPECT_EQ(appState.stepCounter, one.stepCounter) << n << " units";
      EXPECT_EQ(appState.pumpCounter, one.pumpCounter) << n << " units";
    }
    EXPECT_EQ(appState.progressSteps, 0);
  }
}

}  // namespace
