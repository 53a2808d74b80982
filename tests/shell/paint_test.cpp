// The client area on the layer's raster: the frame, the bar after so many
// steps, and the repaints that keep or erase the old bar.
#include "core/bar.h"
#include "tests/shell/shell_fixture.h"

namespace {

using shell_testing::ShellTest;
using testing_support::RandomBytes;
using testing_support::WriteFile;

constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;

class PaintTest : public ShellTest {
 protected:
  static COLORREF At(int x, int y) {
    HWND h = appState.hMainWnd;
    return platform::ClientPixels(h)[static_cast<std::size_t>(y) * platform::ClientWidth(h) + x];
  }
  // Every pixel is the frame's black on the edge and white inside, except
  // the bar [2, 2 + width) x [2, height - 2).
  static void ExpectFrameAndBar(int width) {
    HWND h = appState.hMainWnd;
    int w = platform::ClientWidth(h), ht = platform::ClientHeight(h);
    int wrong = 0;
    for (int y = 0; y < ht; ++y) {
      for (int x = 0; x < w; ++x) {
        bool frame = x == 0 || y == 0 || x == w - 1 || y == ht - 1;
        bool bar = x >= 2 && x < 2 + width && y >= 2 && y < ht - 2;
        if (At(x, y) != (frame || bar ? kBlack : kWhite)) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << "bar width " << width;
  }
  static void Repaint(BOOL erase) {
    InvalidateRect(appState.hMainWnd, nullptr, erase);
    UpdateWindow(appState.hMainWnd);
  }
};

TEST_F(PaintTest, BarGrowsOnePixelEveryBytesPerStepUnits) {
  Idle([] {
    ExpectFrameAndBar(0);
    appState.bytesPerStep = 3;
    for (int i = 0; i < 3 * 37 + 2; ++i) AdvanceProgress();
    UpdateWindow(appState.hMainWnd);
    EXPECT_EQ(appState.progressSteps, 37);
    ExpectFrameAndBar(37);
  });
  EXPECT_EQ(Run(), 0);
}

// The full bar ends inside the frame of the main window's client area,
// whatever the frame, caption and menu bar take of the window.
TEST_F(PaintTest, FullBarStaysInsideTheFrame) {
  Idle([] {
    appState.progressSteps = kBarSteps;
    Repaint(TRUE);
    int frame = platform::ClientWidth(appState.hMainWnd) - 1;
    ASSERT_LE(kBarInset + kBarSteps, frame) << "the bar runs into or past the frame";
    ExpectFrameAndBar(kBarSteps);
    EXPECT_EQ(At(297, 27), kBlack);  // the bar's last column
    EXPECT_EQ(At(298, 27), kBlack);  // the frame
    EXPECT_EQ(At(1, 27), kWhite);
  });
  EXPECT_EQ(Run(), 0);
}

TEST_F(PaintTest, RepaintKeepingTheBackgroundLeavesTheOldBarUntilAnErasingOne) {
  Idle([] {
    appState.progressSteps = 150;
    Repaint(FALSE);
    ExpectFrameAndBar(150);
    appState.progressSteps = 60;
    Repaint(FALSE);
    ExpectFrameAndBar(150);
    Repaint(TRUE);
    ExpectFrameAndBar(60);
  });
  EXPECT_EQ(Run(), 0);
}

TEST_F(PaintTest, FinishedInputShowsOnlyTheFrame) {
  Idle([] {
    appState.progressSteps = 200;
    Repaint(FALSE);
    appState.inputDone = 1;
    Repaint(FALSE);  // nothing erases the old bar yet
    EXPECT_EQ(appState.progressSteps, 0);
    ExpectFrameAndBar(200);
    Repaint(TRUE);
    ExpectFrameAndBar(0);
  });
  EXPECT_EQ(Run(), 0);
}

TEST_F(PaintTest, BarGrowsDuringAJobAndIsEmptyOnceItsInputIsDone) {
  // kBarDivisor * 400 bytes: one pixel for every 400 bytes of input.
  WriteFile(Path("big.bin"), RandomBytes(kBarDivisor * 400, 3));
  std::vector<int> during;
  for (unsigned long long n = 50; n <= 1200; n += 50) host->AtPoll(n, [&] { during.push_back(BarWidth()); });
  SnapshotBar();
  EXPECT_EQ(Run("big.bin"), 0);
  ASSERT_GE(during.size(), 3u);
  for (std::size_t i = 1; i < during.size(); ++i) EXPECT_GE(during[i], during[i - 1]);
  EXPECT_GT(during.back(), during.front());
  EXPECT_LE(during.back(), kBarSteps);
  EXPECT_EQ(bars, std::vector<int>{0});
}

}  // namespace
