// Modal dialogs from templates: building, WM_INITDIALOG and focus, the held
// owner, the modal loop, and the ways a dialog ends.
#include <functional>
#include <string>

#include "tests/platform/layer_fixture.h"

namespace {

using layer_test::kFieldsDialog;
using layer_test::kFirstField;
using layer_test::kNoticeDialog;
using layer_test::kSecondField;
using layer_test::LayerTest;

// The dialog procedure of every case: records, then asks the case's handler.
std::function<BOOL(HWND, UINT, WPARAM, LPARAM)> dialogHandler;
// Messages of nested dialogs land in the same list, in order of arrival; SetUp() empties it for
// each case.
std::vector<UINT> dialogMessages;
// The dialog that received the latest message. Script steps that are given no handle, such as
// those of WhenIdle(), use it to reach the open dialog.
HWND lastDialog = nullptr;

// DialogBox takes a plain function pointer, which cannot carry captured variables, so this fixed
// procedure forwards to dialogHandler, where a case can put a capturing lambda. With no handler it
// answers FALSE to everything, and Cancel then does not end the dialog.
BOOL TestDialogProc(HWND dlg, UINT m, WPARAM w, LPARAM l) {
  lastDialog = dlg;
  dialogMessages.push_back(m);
  return dialogHandler ? dialogHandler(dlg, m, w, l) : FALSE;
}

// Ends the dialog with the command's id for OK and Cancel.
BOOL EndOnOkOrCancel(HWND dlg, UINT m, WPARAM w, LPARAM) {
  if (m == WM_COMMAND && (w == IDOK || w == IDCANCEL)) {
    EndDialog(dlg, static_cast<int>(w));
    return TRUE;
  }
  return FALSE;
}

// Runs modal dialogs against a scripted host. Run() blocks until the dialog has ended, so a case
// first queues what the user will do, with OnDialog() or WhenIdle(), and reads the results
// afterwards. Anything that exists only while the dialog is open has to be saved inside those
// callbacks.
class DialogTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    dialogHandler = EndOnOkOrCancel;
    dialogMessages.clear();
    lastDialog = nullptr;
    MakeWindow();
  }
  void TearDown() override {
    // Handlers capture local variables of the test body by reference, and those are gone by now.
    // Clearing the handler first keeps a late message during the base teardown from reaching them.
    dialogHandler = nullptr;
    LayerTest::TearDown();
  }
  // Gives back the value passed to EndDialog, or -1 when no template has that name.
  int Run(const char* name, HWND owner) { return DialogBox(instance, name, owner, TestDialogProc); }
};

TEST_F(DialogTest, BuildsTheDialogFromItsTemplateWhateverTheCaseOfItsName) {
  platform::DialogView view;
  HWND dlg = nullptr;
  host->OnDialog([&](HWND d) {
    dlg = d;
    // The view is copied out because the dialog no longer exists when Run() returns; the
    // expectations further down read this copy.
    view = platform::DialogOf(d);
    EXPECT_EQ(platform::OpenDialogs(), std::vector<HWND>{d});
    EXPECT_TRUE(platform::IsDialog(d));
    EXPECT_EQ(GetParent(d), hwnd);
    platform::HostDialogCommand(d, IDOK);
  });
  EXPECT_EQ(Run("Notice", hwnd), IDOK);
  EXPECT_EQ(host->dialogsOpened, std::vector<std::string>{kNoticeDialog});
  EXPECT_EQ(view.caption, "About the Probe");
  EXPECT_EQ(view.fontName, "Courier");
  EXPECT_EQ(view.pointSize, 10);
  EXPECT_EQ(view.cx, 150);
  EXPECT_EQ(view.cy, 84);
  ASSERT_EQ(view.controls.size(), 4u);
  EXPECT_EQ(view.controls[0].className, "STATIC");
  EXPECT_EQ(view.controls[0].text, layer_test::kIconName);
  EXPECT_EQ(view.controls[1].text, "Probe Version 2");
  EXPECT_EQ(view.controls[3].className, "BUTTON");
  EXPECT_EQ(view.controls[3].id, IDOK);
  EXPECT_EQ(view.controls[3].x, 59);
  EXPECT_EQ(view.controls[3].cy, 14);
  // Gone with its controls once it has ended.
  EXPECT_FALSE(IsWindow(dlg));
  EXPECT_FALSE(IsWindow(view.controls[3].hwnd));
  EXPECT_TRUE(platform::OpenDialogs().empty());
  // An unknown name fails with -1, and the owner must not stay disabled after the failed attempt.
  EXPECT_EQ(Run("nosuchdialog", hwnd), -1);
  EXPECT_TRUE(IsWindowEnabled(hwnd));
}

// `answer` is what the procedure returns for WM_INITDIALOG: TRUE lets the dialog put the focus on
// its first tab stop, FALSE leaves the focus alone.
struct InitCase {
  const char* name;
  BOOL answer;
  bool focusOnFirstTabStop;
};
// GoogleTest finds this by argument lookup and prints the case's name; otherwise it would print
// the raw bytes of the struct.
void PrintTo(const InitCase& c, std::ostream* os) { *os << c.name; }

class InitDialogTest : public DialogTest, public testing::WithParamInterface<InitCase> {};

TEST_P(InitDialogTest, TheFirstTabStopGetsTheFocusWhenInitDialogAnswersTrue) {
  const InitCase& c = GetParam();
  // Gives the main window the focus, so that there is something to return to once the dialog has
  // ended.
  SetFocus(hwnd);
  WPARAM firstGiven = 0;
  HWND focusInDialog = nullptr;
  dialogHandler = [&](HWND d, UINT m, WPARAM w, LPARAM l) -> BOOL {
    if (m == WM_INITDIALOG) {
      // The wParam of WM_INITDIALOG is the handle of the control that is due to get the focus,
      // here the first tab stop.
      firstGiven = w;
      return c.answer;
    }
    return EndOnOkOrCancel(d, m, w, l);
  };
  HWND firstField = nullptr;
  host->OnDialog([&](HWND d) {
    // Read while the dialog is open; after Run() the focus is back on the main window.
    focusInDialog = GetFocus();
    firstField = GetDlgItem(d, kFirstField);
    platform::HostDialogCommand(d, IDCANCEL);
  });
  EXPECT_EQ(Run(kFieldsDialog, hwnd), IDCANCEL);
  ASSERT_FALSE(dialogMessages.empty());
  EXPECT_EQ(dialogMessages.front(), WM_INITDIALOG);
  HWND firstTabStop = reinterpret_cast<HWND>(firstGiven);
  EXPECT_NE(firstTabStop, nullptr);
  EXPECT_EQ(firstTabStop, firstField);
  // Compares two truth values, so the False case also demands that the focus is not on the first
  // tab stop.
  EXPECT_EQ(focusInDialog == firstTabStop, c.focusOnFirstTabStop);
  EXPECT_EQ(GetFocus(), hwnd);  // the focus comes back after the dialog
}

INSTANTIATE_TEST_SUITE_P(Answers, InitDialogTest,
                         testing::Values(InitCase{"True", TRUE, true}, InitCase{"False", FALSE, false}),
                         [](const testing::TestParamInfo<InitCase>& i) { return std::string(i.param.name); });

TEST_F(DialogTest, TheFirstTabStopIsTheFieldTheTemplateNamesFirst) {
  HWND field = nullptr;
  host->OnDialog([&](HWND d) {
    field = GetDlgItem(d, kFirstField);
    EXPECT_EQ(GetFocus(), field);
    platform::HostDialogCommand(d, IDOK);
  });
  dialogHandler = [](HWND d, UINT m, WPARAM w, LPARAM l) -> BOOL {
    return m == WM_INITDIALOG ? TRUE : EndOnOkOrCancel(d, m, w, l);
  };
  Run("fields", hwnd);
  EXPECT_NE(field, nullptr);
}

// While the dialog stands the owner takes no input; EndDialog releases it.
TEST_F(DialogTest, TheOwnerIsHeldUntilEndDialog) {
  // With drops accepted beforehand, only the hold on the owner can explain why the drop below does
  // not arrive.
  DragAcceptFiles(hwnd, TRUE);
  bool enabledRightAfterEnd = false;
  dialogHandler = [&](HWND d, UINT m, WPARAM w, LPARAM) -> BOOL {
    if (m != WM_COMMAND || w != IDOK) return FALSE;
    EXPECT_FALSE(IsWindowEnabled(hwnd));
    EndDialog(d, 5);
    // Read inside the procedure, before Run() has returned: EndDialog itself enables the owner
    // again, not the later end of the modal loop.
    enabledRightAfterEnd = IsWindowEnabled(hwnd);
    return TRUE;
  };
  host->OnDialog([&](HWND d) {
    EXPECT_FALSE(IsWindowEnabled(hwnd));
    // Four kinds of user input to the held owner. They must be discarded and not queued for later,
    // which is why the case pumps after the dialog has ended and still expects counts of zero.
    platform::HostCommand(hwnd, layer_test::kCmdStart);
    platform::HostClose(hwnd);
    platform::HostDropFiles(hwnd, {"/tmp/x.txt"});
    platform::HostMenuOpening(hwnd);
    platform::HostDialogCommand(d, IDOK);
  });
  EXPECT_EQ(Run(kNoticeDialog, hwnd), 5);
  EXPECT_TRUE(enabledRightAfterEnd);
  EXPECT_TRUE(IsWindowEnabled(hwnd));
  EXPECT_EQ(platform::OpenDropCount(), 0u);
  Pump();
  EXPECT_EQ(Count(WM_COMMAND), 0u);
  EXPECT_EQ(Count(WM_CLOSE), 0u);
  EXPECT_EQ(Count(WM_INITMENU), 0u);
  EXPECT_EQ(Count(WM_DROPFILES), 0u);
  EXPECT_TRUE(IsWindow(hwnd));
}

TEST_F(DialogTest, TheModalLoopDispatchesTheOwnersMessagesToo) {
  PostMessage(hwnd, WM_USER, 0, 0);
  InvalidateRect(hwnd, nullptr, TRUE);
  std::vector<UINT> ownerSawBeforeCancel;
  host->OnDialog([](HWND) {});  // the user waits a moment before cancelling
  // Runs once the queue is empty, so the owner has already had both its messages. WM_PAINT comes
  // last although nothing was posted after it, because painting waits until posted messages are
  // done.
  host->WhenIdle([&] {
    ownerSawBeforeCancel = MessagesOf(hwnd);
    platform::HostDialogCommand(lastDialog, IDCANCEL);
  });
  EXPECT_EQ(Run(kNoticeDialog, hwnd), IDCANCEL);
  EXPECT_EQ(ownerSawBeforeCancel, (std::vector<UINT>{WM_USER, WM_PAINT}));
}

// A dialog opened from a job's pump holds the job until it ends; the job
// then goes on where it was.
TEST_F(DialogTest, ADialogOpenedInTheMiddleOfAJobHoldsItUntilItEnds) {
  int unit = 0;
  int unitOfDialog = -1;
  // Reads `unit`, the loop counter of the job below, before Run() blocks, and so records how far
  // the job had come when the dialog opened.
  onMessage = [&](HWND h, UINT m, WPARAM w, LPARAM) {
    if (m != WM_COMMAND || w != layer_test::kCmdAbout) return false;
    unitOfDialog = unit;
    Run(kNoticeDialog, h);
    return true;
  };
  // The loop pumps once per hundred units, so the second poll from here falls at unit 200, and
  // that is where the dialog opens. The job then has to finish with exactly 500 units, none lost
  // or repeated.
  host->AtPoll(host->polls + 2, [this] { platform::HostCommand(hwnd, layer_test::kCmdAbout); });
  int units = 0;
  for (unit = 1; unit <= 500; ++unit) {
    ++units;
    if (unit % 100 != 0) continue;
    MSG m;
    if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  }
  EXPECT_EQ(unitOfDialog, 200);
  EXPECT_EQ(units, 500);
  EXPECT_EQ(host->dialogsOpened.size(), 1u);
}

// `press` is one way for the user to leave the dialog; it gets the dialog's handle once the dialog
// is open.
struct EndCase {
  const char* name;
  std::function<void(HWND)> press;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class DialogEndTest : public DialogTest, public testing::WithParamInterface<EndCase> {};

TEST_P(DialogEndTest, TheCloseBoxAndEscAreCancel) {
  host->OnDialog(GetParam().press);
  EXPECT_EQ(Run(kFieldsDialog, hwnd), IDCANCEL);
  // Counts the WM_COMMAND messages: closing has to reach the procedure as a single Cancel, not
  // once for the close and again for the command.
  std::size_t cancels = 0;
  for (UINT m : dialogMessages) cancels += m == WM_COMMAND ? 1 : 0;
  EXPECT_EQ(cancels, 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Presses, DialogEndTest,
    testing::Values(EndCase{"CloseBox", [](HWND d) { platform::HostClose(d); }},
                    EndCase{"SystemMenuClose", [](HWND d) { PostMessage(d, WM_SYSCOMMAND, SC_CLOSE, 0); }},
                    EndCase{"Escape", [](HWND d) { platform::HostDialogCommand(d, IDCANCEL); }}),
    [](const testing::TestParamInfo<EndCase>& i) { return std::string(i.param.name); });

TEST_F(DialogTest, ItemTextsAreCopiedAtMostSizeMinusOneCharacters) {
  std::string typed(200, 'd');
  std::string got159, gotNothing, gotMissing = "unchanged";
  int count159 = -1, countMissing = -1;
  dialogHandler = [&](HWND d, UINT m, WPARAM w, LPARAM l) -> BOOL {
    if (m == WM_INITDIALOG) SetDlgItemText(d, kSecondField, "/out");
    if (m == WM_COMMAND && w == IDOK) {
      char buf[160];
      // 200 characters meet a buffer of 160: 159 are copied, the last byte holds the terminator,
      // and the count returned leaves the terminator out.
      count159 = GetDlgItemText(d, kFirstField, buf, sizeof buf);
      got159 = buf;
      char one[1] = {'x'};
      // A buffer of one byte has room for the terminator only, so the 'x' is replaced and the
      // string is empty.
      GetDlgItemText(d, kFirstField, one, 1);
      gotNothing = one;
      char missing[8] = "x";
      // For an id that no control has, the result is 0 and the buffer is emptied, so the caller
      // does not read its old content.
      countMissing = GetDlgItemText(d, 999, missing, sizeof missing);
      gotMissing = missing;
    }
    return EndOnOkOrCancel(d, m, w, l);
  };
  std::string shownOutput;
  host->OnDialog([&](HWND d) {
    // Text set during WM_INITDIALOG is already in the control when the host first sees the dialog.
    shownOutput = platform::DialogOf(d).controls[3].text;
    platform::HostSetControlText(GetDlgItem(d, kFirstField), typed);
    platform::HostDialogCommand(d, IDOK);
  });
  Run(kFieldsDialog, hwnd);
  EXPECT_EQ(shownOutput, "/out");
  EXPECT_EQ(count159, 159);
  EXPECT_EQ(got159, typed.substr(0, 159));
  EXPECT_EQ(gotNothing, "");
  EXPECT_EQ(countMissing, 0);
  EXPECT_EQ(gotMissing, "");
}

TEST_F(DialogTest, AnInnerDialogHoldsTheOuterOneAndTheOwnerStaysHeld) {
  bool outerEnabledInside = true, mainEnabledBetween = true;
  std::string outerFieldAfterInner;
  dialogHandler = [&](HWND d, UINT m, WPARAM w, LPARAM l) -> BOOL {
    if (m == WM_COMMAND && w == 100) {  // the outer dialog opens the inner one
      // Blocks inside the outer dialog's procedure until the inner dialog ends. That end releases
      // only the inner dialog's owner, the outer dialog; the main window must still be disabled on
      // the next line.
      Run(kNoticeDialog, d);
      mainEnabledBetween = IsWindowEnabled(hwnd);
      char buf[32];
      GetDlgItemText(d, kFirstField, buf, sizeof buf);
      outerFieldAfterInner = buf;
      return TRUE;
    }
    return EndOnOkOrCancel(d, m, w, l);
  };
  // The script steps are used in order of opening: this one serves the outer dialog, the next one
  // the inner.
  host->OnDialog([](HWND outer) { PostMessage(outer, WM_COMMAND, 100, 0); });
  host->OnDialog([&](HWND inner) {
    HWND outer = GetParent(inner);
    outerEnabledInside = IsWindowEnabled(outer);
    platform::HostDialogCommand(outer, IDOK);  // dropped: the outer dialog is held
    // Typing into the held outer dialog is discarded too, so its field is still empty when it is
    // read after the inner dialog.
    platform::HostSetControlText(GetDlgItem(outer, kFirstField), "typed");
    platform::HostDialogCommand(inner, IDOK);
  });
  host->WhenIdle([] {
    // By the time the queue runs empty, the inner dialog has ended, so the last open dialog is the
    // outer one.
    platform::HostDialogCommand(platform::OpenDialogs().back(), IDCANCEL);
  });
  EXPECT_EQ(Run(kFieldsDialog, hwnd), IDCANCEL);
  EXPECT_FALSE(outerEnabledInside);
  EXPECT_FALSE(mainEnabledBetween);
  EXPECT_EQ(outerFieldAfterInner, "");
  EXPECT_EQ(host->dialogsOpened, (std::vector<std::string>{kFieldsDialog, kNoticeDialog}));
  EXPECT_TRUE(IsWindowEnabled(hwnd));
}

// With nothing left in the script, a wait cancels the dialog; one that does
// not end on Cancel is ended by force, with or without a host.
class StubbornDialogTest : public DialogTest, public testing::WithParamInterface<bool> {};

TEST_P(StubbornDialogTest, ADialogThatIgnoresCancelStillEndsWhenNothingIsLeft) {
  // Without a host nobody can press anything, and the wait inside the modal loop has to end the
  // dialog on its own.
  if (!GetParam()) host.reset();
  // No handler means that Cancel gets FALSE and does not call EndDialog. Run() still has to return
  // IDCANCEL and release the owner.
  dialogHandler = nullptr;
  EXPECT_EQ(Run(kFieldsDialog, hwnd), IDCANCEL);
  EXPECT_TRUE(platform::OpenDialogs().empty());
  EXPECT_TRUE(IsWindowEnabled(hwnd));
}

INSTANTIATE_TEST_SUITE_P(Hosts, StubbornDialogTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Scripted" : "NoHost"; });

TEST_F(DialogTest, TheEndOfProgramRequestEndsTheDialogAndStaysForTheMainLoop) {
  host->OnDialog([](HWND) { PostQuitMessage(0); });
  EXPECT_EQ(Run(kNoticeDialog, hwnd), 0);
  EXPECT_TRUE(platform::OpenDialogs().empty());
  MSG m;
  // The modal loop notices the quit request but does not use it up: the dialog returns 0, and the
  // next GetMessage still reports the end of the program.
  EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_QUIT);
}

TEST_F(DialogTest, DestroyingTheOwnerEndsItsDialog) {
  // Posted straight to the window, because HostClose() has no effect on an owner held by a dialog.
  // The modal loop dispatches the message, the owner is destroyed once, and its dialog ends with
  // 0.
  host->OnDialog([this](HWND) { PostMessage(hwnd, WM_CLOSE, 0, 0); });
  EXPECT_EQ(Run(kNoticeDialog, hwnd), 0);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_TRUE(platform::OpenDialogs().empty());
  EXPECT_EQ(Count(WM_DESTROY), 1u);
}

TEST_F(DialogTest, AnEndDialogInsideInitDialogNeverShowsTheDialog) {
  dialogHandler = [](HWND d, UINT m, WPARAM, LPARAM) -> BOOL {
    // The result 9 is kept although the dialog was not yet shown: the host is not told of it, the
    // owner is enabled, and the queue stays empty.
    if (m == WM_INITDIALOG) EndDialog(d, 9);
    return TRUE;
  };
  EXPECT_EQ(Run(kNoticeDialog, hwnd), 9);
  EXPECT_TRUE(host->dialogsOpened.empty());
  EXPECT_TRUE(IsWindowEnabled(hwnd));
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));  // nothing left behind
}

TEST_F(DialogTest, ProcedureInstancesAreTheProceduresThemselves) {
  // No wrapper is made around the procedure, so passing TestDialogProc directly to DialogBox, as
  // Run() does, is equivalent to passing the instance.
  FARPROC p = MakeProcInstance(TestDialogProc, instance);
  EXPECT_EQ(p, &TestDialogProc);
  FreeProcInstance(p);
}

}  // namespace
