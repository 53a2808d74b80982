// Window classes and windows: creation, titles, and destruction, which a
// handler may start again from inside itself.
#include <functional>

#include "tests/platform/layer_fixture.h"

namespace {

using layer_test::LayerTest;

// Drives window classes and windows through the Win32-style calls and checks return values, the
// messages the handler was sent and what the host was told. The tests share the fixture's state:
// MakeWindow leaves its handle in hwnd, onMessage lets a test act inside the handler, and Count
// and MessagesOf look back over the recorded messages. Sent messages are recorded at once, posted
// ones only when Pump runs the queue, so the order of act, pump and look matters in each test.
class WindowTest : public LayerTest {};

TEST_F(WindowTest, ClassesAreNamedWithoutRegardToLetterCase) {
  WNDCLASS wc{};
  wc.lpfnWndProc = LayerTest::Proc;
  wc.lpszClassName = "Probe";
  EXPECT_NE(RegisterClass(&wc), 0);
  wc.lpszClassName = "PROBE";
  EXPECT_EQ(RegisterClass(&wc), 0);  // already there
  // A third spelling finds the class too, so creation ignores letter case just as registration
  // does.
  EXPECT_NE(CreateWindow("probe", "t", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(CreateWindow("Missing", "t", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
  // The window created above still exists, and the class can be removed all the same. After that
  // no spelling of the name creates a window.
  EXPECT_TRUE(UnregisterClass("PrObE", nullptr));
  EXPECT_EQ(CreateWindow("Probe", "t", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(WindowTest, CreateSendsCreateAndARefusalGivesNoWindow) {
  // Reporting WM_CREATE as handled is no refusal. Only the -1 returned by the second class below
  // stops the creation.
  onMessage = [](HWND, UINT m, WPARAM, LPARAM) { return m == WM_CREATE; };
  MakeWindow();
  EXPECT_NE(hwnd, nullptr);

  // Forgets the first window's messages, so that the WM_DESTROY counted at the end can only come
  // from the refused one.
  seen.clear();
  WNDCLASS wc{};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_CREATE) return -1;
    return LayerTest::Proc(h, m, w, l);
  };
  wc.lpszClassName = "REFUSES";
  RegisterClass(&wc);
  // The first window still stands, so the refusal is measured against this count and not against
  // zero.
  std::size_t before = platform::TopLevelWindows().size();
  EXPECT_EQ(CreateWindow("REFUSES", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(platform::TopLevelWindows().size(), before);
  // A refused window is still told of its destruction, so a handler can release there what it took
  // in WM_CREATE.
  EXPECT_EQ(Count(WM_DESTROY), 1u);
}

TEST_F(WindowTest, ShowingAWindowAsksForAnErasingPaint) {
  hwnd = MakeMainWindow(LayerTest::Proc);
  EXPECT_TRUE(platform::WindowVisible(hwnd));
  EXPECT_EQ(MessagesOf(hwnd), std::vector<UINT>{WM_CREATE});  // not painted at once
  Pump();
  EXPECT_EQ(MessagesOf(hwnd), (std::vector<UINT>{WM_CREATE, WM_PAINT}));
  // The result is the visibility before the call, hence TRUE when a visible window is hidden.
  EXPECT_TRUE(ShowWindow(hwnd, SW_HIDE));
  EXPECT_FALSE(platform::WindowVisible(hwnd));
}

TEST_F(WindowTest, TitlesAreCutToTheBufferAndTheHostSeesEveryTopLevelTitle) {
  MakeWindow();
  SetWindowText(hwnd, "decoding LETTER.TXT");
  // Room for eight characters and the terminator: "decoding LETTER.TXT" is cut after "decoding",
  // and the returned 8 leaves the terminator out.
  char buf[9];
  EXPECT_EQ(GetWindowText(hwnd, buf, sizeof buf), 8);
  EXPECT_STREQ(buf, "decoding");
  EXPECT_EQ(platform::WindowTitle(hwnd), "decoding LETTER.TXT");
  SetWindowText(hwnd, layer_test::kDisplayName);
  EXPECT_EQ(host->titles, (std::vector<std::string>{"decoding LETTER.TXT", layer_test::kDisplayName}));
}

TEST_F(WindowTest, EnableWindowGivesWhetherTheWindowWasDisabled) {
  MakeWindow();
  // The result describes the state before the call: FALSE here because the window was enabled,
  // TRUE below because it was disabled.
  EXPECT_FALSE(EnableWindow(hwnd, FALSE));
  EXPECT_FALSE(IsWindowEnabled(hwnd));
  EXPECT_TRUE(EnableWindow(hwnd, TRUE));
  EXPECT_TRUE(IsWindowEnabled(hwnd));
}

TEST_F(WindowTest, DestroySendsDestroyAtOnceAndLaterCallsOnTheHandleAreHarmless) {
  MakeWindow();
  // Fetched while the window lives, since GetMenu gives null afterwards and CheckMenuItem below
  // needs the old handle.
  HMENU menu = GetMenu(hwnd);
  EXPECT_TRUE(DestroyWindow(hwnd));
  EXPECT_EQ(MessagesOf(hwnd), std::vector<UINT>{WM_DESTROY});
  EXPECT_FALSE(IsWindow(hwnd));

  RECT r{};
  // Starts non-empty, so the check of text[0] below proves that GetWindowText wrote an empty
  // string.
  char text[8] = "x";
  PAINTSTRUCT ps;
  // Each call is brought to an LRESULT that is 0 when refused, so one loop can check them all.
  // CheckMenuItem answers -1 for a dead menu, hence the + 1.
  const std::vector<std::pair<const char*, std::function<LRESULT()>>> calls = {
      {"DestroyWindow", [&] { return DestroyWindow(hwnd); }},
      {"ShowWindow", [&] { return ShowWindow(hwnd, SW_SHOW); }},
      {"InvalidateRect", [&] { return InvalidateRect(hwnd, nullptr, TRUE); }},
      {"ValidateRect", [&] { return ValidateRect(hwnd, nullptr); }},
      {"UpdateWindow", [&] { return UpdateWindow(hwnd); }},
      {"GetClientRect", [&] { return GetClientRect(hwnd, &r); }},
      {"PostMessage", [&] { return PostMessage(hwnd, WM_USER, 0, 0); }},
      {"SendMessage", [&] { return SendMessage(hwnd, WM_USER, 0, 0); }},
      {"GetWindowText", [&] { return GetWindowText(hwnd, text, sizeof text); }},
      {"EnableWindow", [&] { return EnableWindow(hwnd, TRUE); }},
      {"IsWindowEnabled", [&] { return IsWindowEnabled(hwnd); }},
      {"GetMenu", [&] { return reinterpret_cast<LRESULT>(GetMenu(hwnd)); }},
      {"CheckMenuItem",
       [&] { return static_cast<LRESULT>(CheckMenuItem(menu, layer_test::kCmdGrid, MF_CHECKED) + 1); }},
      {"BeginPaint", [&] { return reinterpret_cast<LRESULT>(BeginPaint(hwnd, &ps)); }},
      {"EndPaint", [&] { return EndPaint(hwnd, &ps); }},
      {"SetFocus", [&] { return reinterpret_cast<LRESULT>(SetFocus(hwnd)); }},
      {"GetDlgItem", [&] { return reinterpret_cast<LRESULT>(GetDlgItem(hwnd, layer_test::kFirstField)); }},
      {"EndDialog", [&] { return EndDialog(hwnd, 1); }},
      {"ClientPixels", [&] { return reinterpret_cast<LRESULT>(platform::ClientPixels(hwnd)); }},
  };
  for (const auto& [name, call] : calls) EXPECT_EQ(call(), 0) << name;
  // These calls have no result checked here. They must simply return and add nothing to the single
  // WM_DESTROY recorded.
  SetWindowText(hwnd, "x");
  DragAcceptFiles(hwnd, TRUE);
  platform::HostCommand(hwnd, layer_test::kCmdStart);
  platform::HostClose(hwnd);
  platform::HostMenuOpening(hwnd);
  EXPECT_EQ(text[0], 0);
  EXPECT_EQ(MessagesOf(hwnd).size(), 1u);
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) EXPECT_NE(m.hwnd, hwnd);
}

// The handler of WM_DESTROY runs application code, which may pump messages
// and so reach another DestroyWindow (the close box pressed meanwhile, or
// the Exit command): the window is destroyed once.
TEST_F(WindowTest, ADestroyStartedFromItsOwnHandlerSendsDestroyOnce) {
  MakeWindow();
  // Returning false for WM_CLOSE leaves it to the default handling, which itself calls
  // DestroyWindow. The handler thus meets a nested destroy twice: through the pump and directly.
  onMessage = [this](HWND h, UINT m, WPARAM, LPARAM) {
    if (m != WM_DESTROY) return false;
    EXPECT_TRUE(IsWindow(h));  // still readable while it is told
    PostMessage(h, WM_CLOSE, 0, 0);
    Pump();
    EXPECT_FALSE(DestroyWindow(h));
    return true;
  };
  EXPECT_TRUE(DestroyWindow(hwnd));
  EXPECT_EQ(Count(WM_DESTROY), 1u);
  // Proves that the posted close really arrived during the destruction, so the single WM_DESTROY
  // was put to the test.
  EXPECT_EQ(Count(WM_CLOSE), 1u);
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WindowTest, MessagesPostedToADestroyedWindowAreDropped) {
  MakeWindow();
  DragAcceptFiles(hwnd, TRUE);
  PostMessage(hwnd, WM_USER, 0, 0);
  platform::HostDropFiles(hwnd, {"/tmp/a.txt"});
  PostMessage(nullptr, WM_USER + 1, 0, 0);  // a message for the thread stays
  ASSERT_EQ(platform::OpenDropCount(), 1u);
  DestroyWindow(hwnd);
  EXPECT_EQ(platform::OpenDropCount(), 0u);  // the drop went with its message
  MSG m;
  // The window's WM_USER was posted first. Getting the thread's message first shows that the other
  // one is gone.
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 1);
  EXPECT_EQ(m.hwnd, nullptr);
}

struct CloseCase {
  const char* name;
  std::function<void(HWND)> close;
};
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class CloseTest : public LayerTest, public testing::WithParamInterface<CloseCase> {};

TEST_P(CloseTest, TheDefaultHandlingOfACloseRequestDestroysTheWindow) {
  MakeWindow();
  GetParam().close(hwnd);
  // Delivers the posted requests. The sent WM_CLOSE has already destroyed the window by now, and
  // pumping then changes nothing.
  Pump();
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(Count(WM_DESTROY), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, CloseTest,
    testing::Values(CloseCase{"CloseBox", [](HWND h) { platform::HostClose(h); }},
                    CloseCase{"SystemMenuClose", [](HWND h) { PostMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0); }},
                    CloseCase{"SentClose", [](HWND h) { SendMessage(h, WM_CLOSE, 0, 0); }}),
    [](const testing::TestParamInfo<CloseCase>& i) { return std::string(i.param.name); });

TEST_F(WindowTest, IconsAndCursorsComeFromTheResourcesOrTheStock) {
  HICON icon = LoadIcon(instance, layer_test::kIconName);
  ASSERT_NE(icon, nullptr);
  platform::IconView view = platform::IconPixels(icon);
  EXPECT_EQ(view.width, 32);
  EXPECT_EQ(view.height, 32);
  // Must hold before the indexing below. A pixel's index is y * 32 + x, so (6, 5) is 5 * 32 + 6 =
  // 166 and the last one is 1023.
  ASSERT_EQ(view.pixels.size(), 32u * 32u);
  // One palette entry per digit, row by row, in either letter case.
  EXPECT_EQ(view.pixels[0], 0xFFFFFFu);             // (0, 0), of the lower-case top row
  EXPECT_EQ(view.pixels[5 * 32 + 5], 0xFF0000u);    // (5, 5), on the diagonal
  EXPECT_EQ(view.pixels[5 * 32 + 6], 0x000000u);    // (6, 5), beside it
  EXPECT_EQ(view.pixels[31 * 32 + 31], 0xFFFFFFu);  // (31, 31), of the upper-case bottom row
  // Loading by name again gives the same handle, not a second icon.
  EXPECT_EQ(LoadIcon(instance, "probeIcon"), icon);
  EXPECT_EQ(LoadIcon(instance, "NOSUCHICON"), nullptr);
  EXPECT_NE(LoadCursor(nullptr, IDC_ARROW), nullptr);
  EXPECT_TRUE(platform::IconPixels(nullptr).pixels.empty());
}

}  // namespace
