// Start-up: the class and the window, the command line taken whole, a second
// instance, and the ways WinMain ends.
#include <sys/stat.h>

#include "tests/shell/shell_fixture.h"

namespace {

using shell_testing::Mail;
using shell_testing::ShellTest;
using testing_support::Exists;
using testing_support::ListDir;
using testing_support::WriteFile;

class StartupTest : public ShellTest {};

TEST_F(StartupTest, MainWindowIsTheFixedSmallWindowWithItsMenuAndIcon) {
  // The checks are queued first because Run returns only after WinMain has ended; they run inside
  // the message loop, while the window exists.
  Idle([] {
    HWND h = appState.hMainWnd;
    EXPECT_EQ(platform::WindowClassName(h), "B64WIN");
    EXPECT_EQ(platform::WindowTitle(h), "Ondrix");
    EXPECT_EQ(platform::OuterWidth(h), 301);
    EXPECT_EQ(platform::OuterHeight(h), 94);
    // Frame, caption and menu bar take 2 columns and 39 rows of the window. With 299 client
    // columns the drawn frame's right edge is at x = 298.
    EXPECT_EQ(platform::ClientWidth(h), 299);
    EXPECT_EQ(platform::ClientHeight(h), 55);
    EXPECT_TRUE(platform::WindowVisible(h));
    EXPECT_TRUE(platform::AcceptsDrops(h));
    EXPECT_EQ(platform::WindowIcon(h), LoadIcon(appState.hInstance, "B64WIN"));
    EXPECT_EQ(platform::IconPixels(platform::WindowIcon(h)).width, 32);
    std::vector<platform::MenuItemView> menu = platform::MenuOf(h);
    // A failed ASSERT leaves only this lambda: it stops the indexing below, while Run goes on and
    // the checks after it are still made.
    ASSERT_EQ(menu.size(), 3u);
    EXPECT_EQ(menu[0].text, "&File");
    EXPECT_EQ(menu[1].popup[0].text, "&Directories");
    EXPECT_EQ(menu[1].popup[0].popup[1].id, IDM_DIRS_ENCODING);
    EXPECT_EQ(menu[2].popup[1].id, IDM_ABOUT);
    EXPECT_EQ(BarWidth(), 0);  // painted: the frame and an empty bar
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(host->fileDialogs.empty());  // an empty command line starts no job
  EXPECT_TRUE(host->messageBoxes.empty());
  EXPECT_STREQ(appState.currentFile, "");
}

// One start of the program. The command line doubles as the expected current file and as the
// caption of the message box, and a message, where one is given, also means exit code 1.
struct CommandLineCase {
  const char* name;
  const char* commandLine;
  const char* file;      // created in the scratch directory, or null
  const char* output;    // expected in the scratch directory afterwards, or null
  const char* message;   // the one message box expected, or null
};
// Cases are named by their name alone in test output.
void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }


class CommandLineTest : public ShellTest, public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(CommandLineTest, IsOnePathDecodedOrEncodedByItsExtensionOrContent) {
  const CommandLineCase& c = GetParam();
  WriteSettings("[Options]\nautodecode=1\n");
  // The mail is stored under the case's file name, which may differ from the command line: the
  // leading blank case has "mail.txt" on disk but asks for " mail.txt", so the open must fail.
  if (c.file) WriteFile(Path(c.file), Mail({{"inner.bin", "payload"}}));
  EXPECT_EQ(Run(c.commandLine), c.message ? 1 : 0);  // 1: the run showed a message
  EXPECT_STREQ(appState.currentFile, c.commandLine);
  if (c.output) {
    EXPECT_TRUE(Exists(Path(c.output))) << c.output;
  }
  if (c.message) {
    ASSERT_EQ(host->messageBoxes.size(), 1u);
    EXPECT_EQ(host->messageBoxes[0].text, c.message);
    EXPECT_EQ(host->messageBoxes[0].caption, c.commandLine);
  } else {
    EXPECT_TRUE(host->messageBoxes.empty());
  }
  EXPECT_TRUE(host->scriptExhausted);  // the window stayed open afterwards
}

// The last dot of "mail.txt --verbose" gives the extension ".txt --verbose", not ".txt", so that
// case expects another message than "gone.txt". The name "mail.msg" has no extension that marks a
// mail, so its content decides.
const CommandLineCase kCommandLineCases[] = {
    {"TxtIsDecoded", "mail.txt", "mail.txt", "inner.bin", nullptr},
    {"UpperCaseB64IsDecoded", "MAIL.B64", "MAIL.B64", "inner.bin", nullptr},
    {"MixedCaseEncIsDecoded", "mail.eNc", "mail.eNc", "inner.bin", nullptr},
    {"SavedMessageIsDecoded", "mail.eml", "mail.eml", "inner.bin", nullptr},
    {"MailboxInAnyCaseIsDecoded", "Inbox.MBox", "Inbox.MBox", "inner.bin", nullptr},
    {"MailUnderAnotherExtensionIsDecoded", "mail.msg", "mail.msg", "inner.bin", nullptr},
    {"NameWithABlankIsOnePath", "my mail.txt", "my mail.txt", "inner.bin", nullptr},
    {"TwoWordsAreOnePathWhoseExtensionIsTheLastDot", "mail.txt --verbose", nullptr, nullptr,
     "Can't Open Input File"},
    {"MissingFileToDecodeIsReported", "gone.txt", nullptr, nullptr, "Unable to Open Input File"},
    {"LeadingBlankIsKept", " mail.txt", "mail.txt", nullptr, "Unable to Open Input File"},
};
// The test library takes only letters, digits and underscores in these names, and each must be
// unique within the suite.
INSTANTIATE_TEST_SUITE_P(Cases, CommandLineTest, ::testing::ValuesIn(kCommandLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, SecondInstanceRegistersNothingAndStartsLikeTheFirst) {
  WriteSettings("[Options]\nautodecode=1\n");
  EXPECT_EQ(Run(), 0);
  // Both handles are copied before the reset, so the second start does not depend on what the
  // reset leaves in appState.
  HWND first = appState.hMainWnd;
  HINSTANCE firstInstance = appState.hInstance;
  // After the reset, autoDecode can be 1 in the second run only because that run read the settings
  // file itself.
  ResetAppState();
  Idle([] { EXPECT_EQ(appState.autoDecode, 1); });  // settings loaded again
  HINSTANCE second = MakeInstanceHandle(2);
  std::string line = "x.jpg";
  WriteFile(Path("x.jpg"), "picture");
  // WinMain is called directly because Run would pass appState.hInstance and not the new handle.
  // The window class is still there from the first run.
  EXPECT_EQ(WinMain(second, firstInstance, line.data(), SW_SHOWNORMAL), 0);
  EXPECT_EQ(appState.hInstance, second);
  EXPECT_NE(appState.hMainWnd, nullptr);
  EXPECT_NE(appState.hMainWnd, first);
  EXPECT_TRUE(Exists(Path("x.B64")));
}

TEST_F(StartupTest, FailedRegistrationEndsWithZeroBeforeTheCommandLineIsRead) {
  WNDCLASS wc{};
  wc.lpszClassName = "B64WIN";
  // A class name can be registered only once, so taking it here makes WinMain's own registration
  // fail.
  ASSERT_NE(RegisterClass(&wc), 0);
  WriteFile(Path("x.jpg"), "picture");
  EXPECT_EQ(Run("x.jpg"), 0);
  EXPECT_STREQ(appState.currentFile, "");
  EXPECT_EQ(appState.hMainWnd, nullptr);
  EXPECT_TRUE(platform::TopLevelWindows().empty());
  // The whole listing is compared, so an encoded x.B64 beside the picture would fail the test.
  EXPECT_EQ(ListDir(dir->path()), std::vector<std::string>{"x.jpg"});
}

// The non-null previous handle makes WinMain skip registration, and no earlier run in this test
// has registered the class.
TEST_F(StartupTest, FailedWindowCreationEndsWithZero) {
  // A later instance whose class is not there: the window cannot be made.
  EXPECT_EQ(Run("x.jpg", MakeInstanceHandle(9)), 0);
  EXPECT_EQ(appState.hMainWnd, nullptr);
  EXPECT_EQ(host->waits, 0u);
}

TEST_F(StartupTest, SettingsAreLoadedBeforeTheCommandLineJob) {
  WriteSettings("[Options]\nautoclose=1\nautodecode=1\n[Directories]\ndoutputdir=" + Path("out") + "\n");
  ASSERT_EQ(::mkdir(Path("out").c_str(), 0700), 0);
  WriteFile(Path("mail.txt"), Mail({{"inner.bin", "payload"}}));
  EXPECT_EQ(Run("mail.txt"), 0);
  // The file lands in "out" only if doutputdir was known when the job began.
  EXPECT_EQ(testing_support::ReadFile(Path("out/inner.bin")), "payload");
  EXPECT_EQ(host->waits, 0u);  // Auto Close ended it
}

}  // namespace
