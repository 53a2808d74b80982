// Menus (the class menu, check marks, the notice before a menu opens) and
// files dropped on a window.
#include <cstring>
#include <string>

#include "tests/platform/layer_fixture.h"

namespace {

using layer_test::kCmdAbout;
using layer_test::kCmdExit;
using layer_test::kCmdGrid;
using layer_test::kCmdLarge;
using layer_test::kCmdPause;
using layer_test::kCmdRuler;
using layer_test::kCmdWrap;
using layer_test::LayerTest;

// Plays the host's part through the platform::Host calls and checks what window code sees of menus
// and dropped files. Both fixtures make the window in SetUp; a test then acts as the host, pumps
// the queue when the message is posted, and looks at the messages recorded in seen or at the menu
// as MenuOf gives it. The onMessage hook answers a message in the application's place by returning
// true. Menu and drop handles are kept in the fixture, so tests can also use them after their
// window or drop is gone.
class MenuTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    MakeWindow();
    menu = GetMenu(hwnd);
  }
  // The check mark of the item with `id` as the host shows it.
  static bool Shown(const std::vector<platform::MenuItemView>& items, UINT id) {
    for (const auto& item : items) {
      // An entry with a popup is only searched, never compared, so its own id cannot match. False
      // means either unchecked or not found; a test that needs the difference must see true for
      // the same id first.
      if (item.popup.empty() && item.id == id) return item.checked;
      if (Shown(item.popup, id)) return true;
    }
    return false;
  }
  HMENU menu = nullptr;
};

TEST_F(MenuTest, TheWindowTakesTheMenuOfItsClass) {
  ASSERT_NE(menu, nullptr);
  std::vector<platform::MenuItemView> bar = platform::MenuOf(hwnd);
  // Asserted because the lines below index the vector; a shorter menu has to end the test here.
  ASSERT_EQ(bar.size(), 3u);
  EXPECT_EQ(bar[0].text, "&Job");
  EXPECT_EQ(bar[1].text, "&View");
  ASSERT_EQ(bar[1].popup.size(), 4u);
  EXPECT_EQ(bar[1].popup[0].text, "&Sizes");
  EXPECT_EQ(bar[1].popup[3].text, "&Wrap");
  EXPECT_EQ(bar[1].popup[3].id, kCmdWrap);
  // Indices start again in each popup: Sizes is entry 0 of View, and Large is entry 1 of Sizes.
  ASSERT_EQ(bar[1].popup[0].popup.size(), 2u);
  EXPECT_EQ(bar[1].popup[0].popup[1].id, kCmdLarge);
}

// Items are found by command id however deep their submenu is.
struct CheckCase {
  // Becomes the suffix of the test's name, so it must be unique in the suite and hold only
  // characters valid there.
  const char* name;
  UINT id;
};
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class CheckMarkTest : public MenuTest, public testing::WithParamInterface<CheckCase> {};

TEST_P(CheckMarkTest, CheckMenuItemFindsTheIdThroughSubmenusAndGivesThePreviousState) {
  UINT id = GetParam().id;
  // The result is the state before the call: unchecked here, and checked when the mark is taken
  // off again below.
  EXPECT_EQ(CheckMenuItem(menu, id, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
  EXPECT_EQ(GetMenuState(menu, id, MF_BYCOMMAND), MF_CHECKED);
  EXPECT_TRUE(Shown(platform::MenuOf(hwnd), id));
  EXPECT_EQ(CheckMenuItem(menu, id, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
  EXPECT_FALSE(Shown(platform::MenuOf(hwnd), id));
}

INSTANTIATE_TEST_SUITE_P(Items, CheckMarkTest,
                         testing::Values(CheckCase{"JobMenu", kCmdPause}, CheckCase{"ViewMenu", kCmdGrid},
                                         CheckCase{"SizesSubmenu", kCmdLarge}, CheckCase{"HelpMenu", kCmdAbout}),
                         [](const testing::TestParamInfo<CheckCase>& i) { return std::string(i.param.name); });

TEST_F(MenuTest, AnUnknownIdOrPositionGivesMinusOne) {
  EXPECT_EQ(CheckMenuItem(menu, 4242, MF_CHECKED), static_cast<DWORD>(-1));
  // The bar has positions 0 to 2, so 3 is the first one past its end, while 2 (Help) succeeds
  // below and gives its old state.
  EXPECT_EQ(CheckMenuItem(menu, 3, MF_BYPOSITION | MF_CHECKED), static_cast<DWORD>(-1));
  EXPECT_EQ(CheckMenuItem(nullptr, kCmdGrid, MF_CHECKED), static_cast<DWORD>(-1));
  EXPECT_EQ(CheckMenuItem(menu, 2, MF_BYPOSITION | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
}

// The application sets its check marks when told that the menu opens; the
// host reads them right after.
TEST_F(MenuTest, OpeningTheMenuSendsInitMenuAtOnce) {
  WPARAM given = 0;
  onMessage = [&](HWND h, UINT m, WPARAM w, LPARAM) {
    if (m != WM_INITMENU) return false;
    given = w;
    CheckMenuItem(GetMenu(h), kCmdRuler, MF_BYCOMMAND | MF_CHECKED);
    return true;
  };
  // No Pump follows: the handler must have run by the time this returns, or the host would read
  // stale marks.
  platform::HostMenuOpening(hwnd);
  EXPECT_EQ(reinterpret_cast<HMENU>(given), menu);
  EXPECT_TRUE(Shown(platform::MenuOf(hwnd), kCmdRuler));

  EnableWindow(hwnd, FALSE);  // held by a dialog: no menu opens
  platform::HostMenuOpening(hwnd);
  EXPECT_EQ(Count(WM_INITMENU), 1u);
}

TEST_F(MenuTest, AChosenItemPostsItsCommand) {
  platform::HostCommand(hwnd, kCmdExit);
  EXPECT_TRUE(seen.empty());  // posted, not sent
  Pump();
  ASSERT_EQ(Count(WM_COMMAND), 1u);
  EXPECT_EQ(seen.back().wParam, kCmdExit);
}

TEST_F(MenuTest, TheMenuGoesWithItsWindow) {
  DestroyWindow(hwnd);
  EXPECT_EQ(GetMenuState(menu, kCmdGrid, MF_BYCOMMAND), static_cast<UINT>(-1));
  EXPECT_TRUE(platform::MenuOf(hwnd).empty());
}

// The hook stores the handle but does not release it, so a drop stays open after Pump until the
// test calls DragFinish.
class DropTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    MakeWindow();
    onMessage = [this](HWND, UINT m, WPARAM w, LPARAM) {
      if (m != WM_DROPFILES) return false;
      drop = reinterpret_cast<HDROP>(w);
      return true;
    };
  }
  HDROP drop = nullptr;
};

TEST_F(DropTest, OnlyAWindowThatAcceptsFilesGetsThem) {
  EXPECT_FALSE(platform::AcceptsDrops(hwnd));
  platform::HostDropFiles(hwnd, {"/tmp/a.txt"});
  Pump();
  EXPECT_EQ(Count(WM_DROPFILES), 0u);
  // A refused drop must leave no open handle behind, since no one would receive it to release it.
  EXPECT_EQ(platform::OpenDropCount(), 0u);

  DragAcceptFiles(hwnd, TRUE);
  EXPECT_TRUE(platform::AcceptsDrops(hwnd));
  platform::HostDropFiles(hwnd, {});  // nothing dropped: no message
  platform::HostDropFiles(hwnd, {"/tmp/a.txt"});
  Pump();
  EXPECT_EQ(Count(WM_DROPFILES), 1u);
  DragFinish(drop);

  DragAcceptFiles(hwnd, FALSE);
  platform::HostDropFiles(hwnd, {"/tmp/b.txt"});
  Pump();
  EXPECT_EQ(Count(WM_DROPFILES), 1u);
}

TEST_F(DropTest, DragQueryFileCountsCopiesCutsAndDragFinishReleases) {
  DragAcceptFiles(hwnd, TRUE);
  const std::string first = "/mail/in/LETTER.TXT";
  platform::HostDropFiles(hwnd, {first, "/mail/in/second.b64"});
  Pump();
  ASSERT_NE(drop, nullptr);
  EXPECT_EQ(platform::OpenDropCount(), 1u);
  // The index 0xFFFFFFFF asks for the number of files instead of a name.
  EXPECT_EQ(DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0), 2u);

  char whole[64];
  EXPECT_EQ(DragQueryFile(drop, 0, whole, sizeof whole), first.size());
  EXPECT_EQ(std::string(whole), first);
  char cut[8];
  // Eight bytes hold seven characters and the terminator, so the name is cut to "/mail/i" and the
  // result counts the characters copied.
  EXPECT_EQ(DragQueryFile(drop, 0, cut, sizeof cut), 7u);
  EXPECT_EQ(std::string(cut), first.substr(0, 7));
  EXPECT_EQ(DragQueryFile(drop, 0, nullptr, 0), first.size());  // the room it needs
  char past[8] = "x";
  // Two files have the indices 0 and 1; 2 is the first one past them.
  EXPECT_EQ(DragQueryFile(drop, 2, past, sizeof past), 0u);

  DragFinish(drop);
  EXPECT_EQ(platform::OpenDropCount(), 0u);
  EXPECT_EQ(DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0), 0u);
  DragFinish(drop);  // a second release is harmless
  DragFinish(nullptr);
}

}  // namespace
