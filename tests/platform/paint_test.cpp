// Painting: update regions, erasing, clipping, and the few drawing calls.
#include "tests/platform/layer_fixture.h"

namespace {

using layer_test::LayerTest;
using layer_test::PixelAt;

// Checks painting by reading single pixels back from the window's raster. InvalidateRect gathers
// an update region, BeginPaint empties it and gives a context clipped to it, and EndPaint ends
// that context and tells the host. A test must therefore invalidate what it wants to draw on
// before it begins a paint, whether it paints directly or lets UpdateWindow send WM_PAINT. Blacken
// provides a dark ground on which erasing and white drawing show up.
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;
// The main window's client area: its outer size less a pixel of frame on
// each side, an 18-pixel caption and a 19-pixel menu bar.
constexpr int kClientWidth = 318;
// An outer height of 100 gives 100 - 2 - 18 - 19 = 61; an outer width of 320 gives 320 - 2 = 318.
constexpr int kClientHeight = 61;

// GetStockObject returns the general handle type, while FillRect and FrameRect take a brush. Stock
// objects are shared and need no deleting.
HBRUSH Brush(int stock) { return reinterpret_cast<HBRUSH>(GetStockObject(stock)); }

class PaintTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    MakeWindow();
  }
  // Paints the whole client area black, through a paint of its own.
  void Blacken() {
    // Without this the clip could be empty and the fill would leave no trace. Erasing is not asked
    // for because the fill covers every pixel anyway.
    InvalidateRect(hwnd, nullptr, FALSE);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT all{0, 0, platform::ClientWidth(hwnd), platform::ClientHeight(hwnd)};
    FillRect(dc, &all, Brush(BLACK_BRUSH));
    EndPaint(hwnd, &ps);
  }
};

TEST_F(PaintTest, TheMainWindowsClientAreaLeavesFrameCaptionAndMenuBarOut) {
  EXPECT_EQ(platform::OuterWidth(hwnd), layer_test::kWindowWidth);
  EXPECT_EQ(platform::OuterHeight(hwnd), layer_test::kWindowHeight);
  RECT r;
  ASSERT_TRUE(GetClientRect(hwnd, &r));
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, kClientWidth);
  EXPECT_EQ(r.bottom, kClientHeight);
  EXPECT_EQ(platform::ClientWidth(hwnd), kClientWidth);
  EXPECT_EQ(platform::ClientHeight(hwnd), kClientHeight);
}

TEST_F(PaintTest, BeginPaintGivesTheUnionOfTheInvalidatedRectanglesAndEmptiesIt) {
  RECT a{10, 5, 20, 15}, b{30, 20, 40, 25};
  InvalidateRect(hwnd, &a, FALSE);
  InvalidateRect(hwnd, &b, FALSE);
  PAINTSTRUCT ps;
  BeginPaint(hwnd, &ps);
  EndPaint(hwnd, &ps);
  // The result is the smallest rectangle round both, (10,5) to (40,25), although the two do not
  // touch.
  EXPECT_EQ(ps.rcPaint.left, 10);
  EXPECT_EQ(ps.rcPaint.top, 5);
  EXPECT_EQ(ps.rcPaint.right, 40);
  EXPECT_EQ(ps.rcPaint.bottom, 25);
  MSG m;
  // With the region emptied, no WM_PAINT may be left to fetch; otherwise a message loop would go
  // on painting forever.
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(PaintTest, InvalidationIsCutToTheClientArea) {
  RECT outside{-50, -50, 1000, 1000};
  InvalidateRect(hwnd, &outside, FALSE);
  PAINTSTRUCT ps;
  BeginPaint(hwnd, &ps);
  EndPaint(hwnd, &ps);
  EXPECT_EQ(ps.rcPaint.left, 0);
  EXPECT_EQ(ps.rcPaint.top, 0);
  EXPECT_EQ(ps.rcPaint.right, kClientWidth);
  EXPECT_EQ(ps.rcPaint.bottom, kClientHeight);
}

TEST_F(PaintTest, DrawingIsClippedToTheUpdateRegionAndErasingStaysInsideIt) {
  Blacken();
  RECT part{100, 10, 110, 20};
  InvalidateRect(hwnd, &part, TRUE);
  PAINTSTRUCT ps;
  BeginPaint(hwnd, &ps);
  EXPECT_EQ(PixelAt(hwnd, 105, 15), kWhite);  // erased with the class background
  // The region starts at x = 100, so 99 is the nearest column that the erase must leave alone.
  EXPECT_EQ(PixelAt(hwnd, 99, 15), kBlack);   // outside the region: kept
  RECT all{0, 0, kClientWidth, kClientHeight};
  FillRect(ps.hdc, &all, Brush(BLACK_BRUSH));
  EndPaint(hwnd, &ps);
  EXPECT_EQ(PixelAt(hwnd, 105, 15), kBlack);
}

TEST_F(PaintTest, ErasingRepaintClearsTheRasterKeepingRepaintDoesNot) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT r{0, 0, 10, 10};
  FillRect(dc, &r, Brush(BLACK_BRUSH));
  EndPaint(hwnd, &ps);  // nothing was invalid: the clip is empty
  EXPECT_EQ(PixelAt(hwnd, 0, 0), kWhite);

  Blacken();
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);  // DefWindowProc paints nothing and keeps what is there
  EXPECT_EQ(PixelAt(hwnd, 0, 0), kBlack);
  InvalidateRect(hwnd, nullptr, TRUE);
  InvalidateRect(hwnd, nullptr, FALSE);  // a later request without erasing keeps the erase
  UpdateWindow(hwnd);
  EXPECT_EQ(PixelAt(hwnd, 0, 0), kWhite);
}

TEST_F(PaintTest, EndPaintTellsTheHostAndDrawingOutsideAPaintDoesNothing) {
  // Paints are counted from here, as making the window may already have caused some.
  unsigned long long paints = host->paints;
  InvalidateRect(hwnd, nullptr, TRUE);
  UpdateWindow(hwnd);
  EXPECT_EQ(host->paints, paints + 1);

  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  EndPaint(hwnd, &ps);
  RECT r{0, 0, 10, 10};
  // The context ended with EndPaint, so each call on it reports failure in its own way: 0, a null
  // handle and, for a second EndPaint, FALSE.
  EXPECT_EQ(FillRect(dc, &r, Brush(BLACK_BRUSH)), 0);
  EXPECT_EQ(SelectObject(dc, GetStockObject(NULL_PEN)), nullptr);
  EXPECT_FALSE(EndPaint(hwnd, &ps));
}

TEST_F(PaintTest, SelectObjectGivesThePreviousObjectOfTheSameKind) {
  InvalidateRect(hwnd, nullptr, FALSE);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  // A new context starts with the black pen and the white brush. Pen and brush are held apart, so
  // selecting one does not disturb what the other call gives back.
  EXPECT_EQ(oldPen, GetStockObject(BLACK_PEN));
  EXPECT_EQ(oldBrush, GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(SelectObject(dc, oldPen), GetStockObject(NULL_PEN));
  EXPECT_EQ(SelectObject(dc, oldBrush), GetStockObject(BLACK_BRUSH));
  EndPaint(hwnd, &ps);
}

// Rectangle on a black ground from (10,10) to (20,20): what the pen and the
// brush leave on the edge (10,10), inside (15,15), and just outside (20,20).
struct RectangleCase {
  const char* name;
  int pen;
  int brush;
  // Colours expected on the outline, within it and just outside; past must stay the black of the
  // ground in each case.
  COLORREF edge, inside, past;
};
void PrintTo(const RectangleCase& c, std::ostream* os) { *os << c.name; }

class RectangleTest : public PaintTest, public testing::WithParamInterface<RectangleCase> {};

TEST_P(RectangleTest, FillsLeftToRightTopToBottomAndOutlinesWithThePen) {
  const RectangleCase& c = GetParam();
  Blacken();
  InvalidateRect(hwnd, nullptr, FALSE);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  SelectObject(dc, GetStockObject(c.pen));
  SelectObject(dc, GetStockObject(c.brush));
  // Right and bottom are exclusive: the last column and row drawn are 19, so (19,19) belongs to
  // the edge and (20,20) is untouched.
  Rectangle(dc, 10, 10, 20, 20);
  EndPaint(hwnd, &ps);
  EXPECT_EQ(PixelAt(hwnd, 10, 10), c.edge);
  EXPECT_EQ(PixelAt(hwnd, 19, 19), c.edge);
  EXPECT_EQ(PixelAt(hwnd, 15, 15), c.inside);
  EXPECT_EQ(PixelAt(hwnd, 20, 20), c.past);
  EXPECT_EQ(PixelAt(hwnd, 9, 9), c.past);
}

// Without a pen the brush fills the edge pixels too; without a brush the ground shows through
// inside the outline.
INSTANTIATE_TEST_SUITE_P(
    PensAndBrushes, RectangleTest,
    testing::Values(RectangleCase{"NullPenWhiteBrush", NULL_PEN, WHITE_BRUSH, kWhite, kWhite, kBlack},
                    RectangleCase{"WhitePenNullBrush", WHITE_PEN, NULL_BRUSH, kWhite, kBlack, kBlack},
                    RectangleCase{"BlackPenWhiteBrush", BLACK_PEN, WHITE_BRUSH, kBlack, kWhite, kBlack}),
    [](const testing::TestParamInfo<RectangleCase>& i) { return std::string(i.param.name); });

TEST_F(PaintTest, FrameRectDrawsAOnePixelOutlineAndInflateRectGrowsOrShrinks) {
  InvalidateRect(hwnd, nullptr, FALSE);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  // Right and bottom are exclusive here as well, so the outline's last corner is (14,11).
  RECT r{5, 5, 15, 12};
  FrameRect(dc, &r, Brush(BLACK_BRUSH));
  EndPaint(hwnd, &ps);
  EXPECT_EQ(PixelAt(hwnd, 5, 5), kBlack);
  EXPECT_EQ(PixelAt(hwnd, 14, 11), kBlack);
  EXPECT_EQ(PixelAt(hwnd, 6, 6), kWhite);
  EXPECT_EQ(PixelAt(hwnd, 15, 12), kWhite);

  // Negative amounts move each side inwards: left 5 + 2 = 7, top 5 + 3 = 8, right 15 - 2 = 13,
  // bottom 12 - 3 = 9.
  InflateRect(&r, -2, -3);
  EXPECT_EQ(r.left, 7);
  EXPECT_EQ(r.top, 8);
  EXPECT_EQ(r.right, 13);
  EXPECT_EQ(r.bottom, 9);
  InflateRect(&r, 1, 1);
  EXPECT_EQ(r.left, 6);
  EXPECT_EQ(r.bottom, 10);
}

// A paint that makes another window paint (an UpdateWindow in the middle of
// it) keeps its own clip, pen and brush.
TEST_F(PaintTest, APaintInsideAnotherPaintKeepsEachWindowsState) {
  WNDCLASS wc{};
  wc.lpfnWndProc = LayerTest::Proc;
  wc.lpszClassName = "SECOND";
  RegisterClass(&wc);
  HWND second = CreateWindow("SECOND", "", WS_OVERLAPPED, 0, 0, 40, 40, nullptr, nullptr, instance, nullptr);
  ShowWindow(second, SW_SHOWNORMAL);
  Pump();
  // Drops the messages of creating and showing the second window, so that the count at the end
  // covers only the two paints made below.
  seen.clear();
  onMessage = [&](HWND h, UINT m, WPARAM, LPARAM) {
    // Both windows share one window procedure and so this hook; the second window's WM_PAINT has
    // to be declined here, or it would be painted by the wrong code.
    if (m != WM_PAINT || h != hwnd) return false;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    InvalidateRect(second, nullptr, TRUE);
    // Sends the second window's WM_PAINT at once, while dc is still open; the Rectangle after it
    // shows whether the first paint's state survived.
    UpdateWindow(second);  // DefWindowProc paints the second window
    Rectangle(dc, 0, 0, 5, 5);
    EndPaint(h, &ps);
    return true;
  };
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
  EXPECT_EQ(PixelAt(hwnd, 0, 0), kBlack);  // the null pen and black brush still held
  EXPECT_EQ(PixelAt(hwnd, 4, 4), kBlack);
  // One paint for each window, both sent directly by UpdateWindow, which is why no Pump is needed.
  EXPECT_EQ(Count(WM_PAINT), 2u);
}

}  // namespace
