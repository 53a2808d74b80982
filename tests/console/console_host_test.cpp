// The console host's contract, through the real message loop: commands one a
// line, dialogs answered line by line, message boxes on standard error, and
// the status line on a terminal.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/hosts/console/console_internal.h"
#include "tests/console/console_fixture.h"

namespace {

using console_testing::ConsoleTest;
using console_testing::Contains;
using shell_testing::Mail;
using testing_support::Exists;
using testing_support::ListDir;
using testing_support::RandomBytes;
using testing_support::ReadFile;
using testing_support::WriteFile;

// One scripted run of the console: what is set up before it, what is typed, and what must be left
// afterwards. The last two members have defaults, so a case that expects all its input to be read
// and a result of 0 simply stops after onStderr.
struct ConsoleCase {
  const char* name;
  const char* settings;     // null: no settings file
  const char* commandLine;
  std::string input;        // standard input
  bool interactive;
  const char* settingsAfter;  // null: no settings file afterwards
  // A plain name joins the four entries every run starts with, and the whole directory listing
  // must then match exactly. A name with a slash, such as "out/pic.b64", is only checked for
  // existence, because the listing shows just "out".
  std::vector<std::string> filesAfter;  // in the scratch directory, sorted
  // These and the onStderr texts are looked for as substrings, each on its own, so a case says
  // nothing about their order or about other output around them.
  std::vector<std::string> onStdout;
  std::vector<std::string> onStderr;
  // Compared exactly with what is left of the input. A case that leaves this out therefore also
  // claims that the program read its script to the end.
  std::string unreadAfter = "";
  int status = 0;  // WinMain's result: 1 after a message
};
// Cases are named by their name alone in test output.
void PrintTo(const ConsoleCase& c, std::ostream* os) { *os << c.name; }


class ConsoleScenarioTest : public ConsoleTest, public ::testing::WithParamInterface<ConsoleCase> {};

TEST_P(ConsoleScenarioTest, Runs) {
  const ConsoleCase& c = GetParam();
  // Must come before Drive, so that the program finds the settings when it starts. With null no
  // file is made, which lets a case show that cancelling a dialog does not create one.
  if (c.settings) WriteSettings(c.settings);
  WriteFile(Path("mail.txt"), Mail({{"a.bin", "alpha"}}));
  WriteFile(Path("prose.txt"), "Nothing encoded here.\n");
  WriteFile(Path("photo.jpg"), RandomBytes(5000, 4));
  ::mkdir(Path("out").c_str(), 0700);
  Drive(c.input, c.commandLine, c.interactive);
  EXPECT_EQ(exitCode, c.status);
  EXPECT_TRUE(platform::TopLevelWindows().empty());
  // The missing braces are harmless: the gtest macros are built so that the else still pairs with
  // this if. Settings() is compared by content, so the order of sections and keys in the file
  // counts too.
  if (c.settingsAfter) EXPECT_EQ(Settings(), c.settingsAfter);
  else EXPECT_FALSE(Exists(SettingsPath()));
  // Any file the case does not list makes the comparison below fail, so a stray output is caught
  // as well as a missing one.
  std::vector<std::string> files = {"mail.txt", "out", "photo.jpg", "prose.txt"};
  for (const auto& f : c.filesAfter) {
    if (f.find('/') == std::string::npos) files.push_back(f);
    else EXPECT_TRUE(Exists(Path(f))) << f;
  }
  // Names from the case were added at the end and have to move to their places: "a.bin" goes to
  // the front, and "photo.B64" goes before "photo.jpg" because capitals sort before small letters.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(ListDir(dir->path()), files);
  for (const auto& s : c.onStdout) EXPECT_TRUE(Contains(stdoutText, s)) << s << "\n--- stdout:\n" << stdoutText;
  for (const auto& s : c.onStderr) EXPECT_TRUE(Contains(stderrText, s)) << s << "\n--- stderr:\n" << stderrText;
  EXPECT_EQ(unread, c.unreadAfter);
}

// The cases keep c_str() pointers into this string, so it has to outlive them and stay unchanged.
// A local string in Cases() would leave them dangling.
const std::string kDecodeOn = "[Options]\nautodecode=1\n";

// The first line of an input is a command unless the command line names a file; then it answers
// the first dialog or box that reads input. In DirectoriesTwoQuotesEmptyAField, "Decoding" opens
// the dialog, the two quotes clear /x from the input directory, and the empty line keeps the
// output directory, which was empty already, so both keys are written without a value.
std::vector<ConsoleCase> Cases() {
  // Cancelling a directories dialog drops the whole dialog, not just one field: in
  // DirectoriesDashCancels "/new" is typed for the first field, but the dash at the second leaves
  // /keep in the settings. Cancelling Encode As is different: the job still writes photo.B64.
  return {
      {"CommandByItsTextInAnyLetterCase", nullptr, "", "AUTO   close\n", false, "[Options]\nautoclose=1\n", {}, {}, {}},
      {"CommandByItsNumber", nullptr, "", "3010\n", false, "[Options]\nautodecode=1\n", {}, {}, {}},
      // On by default: off, then on again.
      {"LongNamesByItsText", nullptr, "", "long names\nlong names\n", false, "[Options]\nlongnames=1\n", {}, {},
       {"Long Names: off", "Long Names: on"}},
      {"SubmenuItemBySubmenuAndItemText", nullptr, "", "directories decoding\n/in\n/out\n", false,
       "[Directories]\ndinputdir=/in\ndoutputdir=/out\n", {}, {}, {"== Default Decoding Directories ==",
       "Input Directory: \"\"", "Output Directory: \"\""}},
      {"DirectoriesEmptyLineKeepsTheText", "[Directories]\neinputdir=/keep\n", "", "directories encoding\n\n/eo\n",
       false, "[Directories]\neinputdir=/keep\neoutputdir=/eo\n", {}, {}, {"Input Directory: \"/keep\""}},
      {"DirectoriesTwoQuotesEmptyAField", "[Directories]\ndinputdir=/x\n", "", "Decoding\n\"\"\n\n", false,
       "[Directories]\ndinputdir=\ndoutputdir=\n", {}, {}, {}},
      {"DirectoriesDashCancels", "[Directories]\neinputdir=/keep\n", "", "directories encoding\n/new\n-\n", false,
       "[Directories]\neinputdir=/keep\n", {}, {}, {}},
      {"DirectoriesEndOfInputCancels", nullptr, "", "directories encoding\n/new\n", false, nullptr, {}, {}, {}},
      {"UnknownTextPrintsTheCommands", nullptr, "", "frobnicate\n\n", false, nullptr, {}, {},
       {"Unknown command \"frobnicate\"", "decode file", "directories decoding", "3025"}},
      {"EndOfInputClosesTheWindow", nullptr, "", "", false, nullptr, {}, {}, {}},
      {"ExitEndsBeforeTheNextCommand", nullptr, "", "exit\nauto close\n", false, nullptr, {}, {}, {}, "auto close\n"},
      {"DecodeDialogTakesANameInItsDirectory", kDecodeOn.c_str(), "", "decode file\nmail.txt\n", false,
       kDecodeOn.c_str(), {"a.bin"}, {"a.bin\n"}, {"Open: "}},
      {"FileDialogDashCancels", nullptr, "", "encode file\n-\n", false, nullptr, {}, {}, {"Open: "}},
      {"EncodeAsEmptyLineTakesTheProposedName", nullptr, "photo.jpg", "\n", false, nullptr, {"photo.B64"},
       {"photo.B64\n"}, {"Encode As: ", "photo.B64"}},
      {"EncodeAsPathAnswersThatFile", nullptr, "photo.jpg", "out/pic.b64\n", false, nullptr, {"out/pic.b64"}, {}, {}},
      {"EncodeAsEndOfInputCancelsAndTheJobGoesOn", nullptr, "photo.jpg", "", false, nullptr, {"photo.B64"}, {},
       {}},
      {"MessageBoxOnStandardErrorReadsNothingFromAScript", nullptr, "prose.txt", "auto close\n", false,
       "[Options]\nautoclose=1\n", {}, {}, {"No Data to Decode"}, "", 1},
      {"MessageBoxOnATerminalWaitsForItsAnswer", nullptr, "prose.txt", "c\nauto close\n", true,
       "[Options]\nautoclose=1\n", {}, {}, {"No Data to Decode", "[Enter: OK, c: Cancel]"}, "", 1},
      {"AboutBoxPrintsItsTextsAndCloses", nullptr, "", "about ondrix\nauto decode\n", false,
       "[Options]\nautodecode=1\n", {}, {}, {"== ABOUT Ondrix ==", "Ondrix Version 1.5", "Auto Decode: on"}},
      {"HelpPrintsTheHelpFilesPath", nullptr, "", "ondrix help\n", false, nullptr, {}, {},
       {"Help: ", "ondrix.hlp"}},
  };
}
// The case name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores, or gtest refuses it.
INSTANTIATE_TEST_SUITE_P(Cases, ConsoleScenarioTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A question's Yes replaces a file: at a terminal and in a script alike
// only "y" or "yes", in any case, answers Yes, and Enter, any other line or
// the end of the input answers No. A terminal is told so in the prompt.
TEST_F(ConsoleTest, AQuestionIsAnsweredYesOnlyByYesAndEnterIsNo) {
  struct Answer {
    const char* typed;
    int answer;
  } answers[] = {
      {"\n", IDNO},   {"", IDNO},         {"y\n", IDYES}, {"Y\n", IDYES},  {" yes \n", IDYES},
      {"YES\n", IDYES}, {"n\n", IDNO},     {"no\n", IDNO}, {"yep\n", IDNO}, {"ok\n", IDNO},
  };
  for (bool terminal : {true, false}) {
    for (const Answer& a : answers) {
      // All twenty combinations fail at the same source lines, so the trace is what tells which
      // answer and which kind of input went wrong.
      SCOPED_TRACE(std::string(terminal ? "terminal: " : "script: ") + a.typed);
      std::FILE* in = std::tmpfile();
      std::FILE* out = std::tmpfile();
      std::FILE* err = std::tmpfile();
      std::fputs(a.typed, in);
      // Going back to the start is needed to read what was just written, and C also requires a
      // repositioning between writing and reading on one stream.
      std::rewind(in);
      // Zero is neither IDYES nor IDNO, so a box that returned nothing useful cannot pass by
      // accident.
      int answer = 0;
      {
        // The inner block ends this host's life before its error stream is read back and the three
        // files are closed.
        std::unique_ptr<platform::Host> console = platform::MakeConsoleHost(in, out, err, terminal);
        platform::SetHost(console.get());
        answer = MessageBox(nullptr, "/tmp/a.bin already exists.\nDo you want to replace it?", "Save As",
                            MB_YESNO | MB_ICONEXCLAMATION);
        // SetHost is given a bare pointer, so the fixture's host must be put back before the block
        // ends and the console host is destroyed.
        platform::SetHost(host.get());
      }
      EXPECT_EQ(answer, a.answer);
      std::string shown = console_testing::Slurp(err);
      EXPECT_TRUE(Contains(shown, "Save As: /tmp/a.bin already exists.")) << shown;
      // Checks both directions at once: the hint has to be there at a terminal and has to be
      // absent in a script.
      EXPECT_EQ(Contains(shown, "[y: Yes, Enter: No]"), terminal) << shown;
      std::fclose(in);
      std::fclose(out);
      std::fclose(err);
    }
  }
}

TEST_F(ConsoleTest, PollsInTheMiddleOfAJobLeaveTheInputForTheQuestionsToCome) {
  WriteFile(Path("big.bin"), RandomBytes(200000, 5));
  // Line 1 answers Encode As; line 2 is a command for after the job.
  unsigned long long before = platform::HostPollCount();
  // If a poll during the encoding took the second line, the command would be lost or run too
  // early. The autodecode=1 found in the settings afterwards shows that it survived the job.
  Drive("\nauto decode\n", "big.bin");
  // Without this check the test would also pass if the job never polled, and would then prove
  // nothing.
  EXPECT_GT(platform::HostPollCount(), before);
  EXPECT_TRUE(Exists(Path("big.B64")));
  EXPECT_EQ(Settings(), "[Options]\nautodecode=1\n");
}

TEST_F(ConsoleTest, TerminalShowsTheTitleAndABarThatFollowsTheRaster) {
  WriteFile(Path("big.bin"), RandomBytes(200000, 6));
  Drive("\n", "big.bin", true);
  // Carriage return and ESC [K go back to the start of the line and erase it, so each status line
  // overwrites the one before. The # right after the bracket shows a bar that has begun to fill.
  EXPECT_TRUE(Contains(stderrText, "\r\033[Kencoding big.bin [#")) << stderrText;
  EXPECT_TRUE(Contains(stderrText, "Ondrix [" + std::string(30, ' ') + "]")) << stderrText;
  EXPECT_TRUE(Contains(stderrText, "Commands (")) << stderrText;
}

TEST_F(ConsoleTest, ScriptSeesNothingOfTheWindow) {
  WriteFile(Path("big.bin"), RandomBytes(200000, 6));
  Drive("\n", "big.bin", false);
  // The status line is redrawn with carriage returns, so a single one here would mean that it
  // leaked into a script's output. The prompt checked below is still wanted, since it belongs to
  // the dialog and not to the window.
  EXPECT_FALSE(Contains(stderrText, "\r")) << stderrText;
  EXPECT_FALSE(Contains(stderrText, "encoding")) << stderrText;
  EXPECT_TRUE(Contains(stderrText, "Encode As: ")) << stderrText;
}

TEST_F(ConsoleTest, StatusBarIsReadFromThePixels) {
  HWND h = MakeMainWindow(WNDPROC);
  for (int steps : {0, 1, 148, 296}) {
    // BarFill and StatusText read what is painted, so a new step count shows only after the window
    // is invalidated and UpdateWindow has painted it at once. Every change of progressSteps in
    // this test repeats these three steps.
    appState.progressSteps = static_cast<std::int16_t>(steps);
    InvalidateRect(h, nullptr, TRUE);
    UpdateWindow(h);
    int inner = 0;
    EXPECT_EQ(platform::console::BarFill(h, &inner), steps);
    EXPECT_EQ(inner, platform::ClientWidth(h) - 2);  // inside a frame one pixel wide
  }
  // The loop ended on 296 steps, which is a full bar. A width of 0 means no limit, so the bar has
  // its full thirty characters.
  EXPECT_EQ(platform::console::StatusText(h, 0), "Ondrix [" + std::string(30, '#') + "]");
  // Nineteen columns are just enough for "Ondrix", a blank, two brackets and the shortest bar of
  // ten. At 148 of 296 steps, half of those ten are filled.
  EXPECT_EQ(platform::console::StatusText(h, 19), "Ondrix [##########]");
  appState.progressSteps = 148;
  InvalidateRect(h, nullptr, TRUE);
  UpdateWindow(h);
  EXPECT_EQ(platform::console::StatusText(h, 19), "Ondrix [#####     ]");
  appState.progressSteps = 1;
  InvalidateRect(h, nullptr, TRUE);
  UpdateWindow(h);
  EXPECT_EQ(platform::console::StatusText(h, 19), "Ondrix [#         ]");  // a bar that has started shows
}

struct FitCase {
  const char* title;
  int columns;
};

// The line never takes more columns than it is given: the bar shrinks to ten
// characters first, then the title is cut, a character never split.
TEST_F(ConsoleTest, StatusLineFitsTheColumnsItIsGiven) {
  HWND h = MakeMainWindow(WNDPROC);
  appState.progressSteps = 0;
  InvalidateRect(h, nullptr, TRUE);
  UpdateWindow(h);
  const FitCase cases[] = {{"encoding a.bin", 60}, {"encoding a.bin", 30}, {"encoding a_rather_long_name.bin", 30},
                           {"encoding \xc3\xa9t\xc3\xa9.bin", 17}, {"decoding x", 5}, {"decoding x", 1}};
  for (const auto& c : cases) {
    SetWindowText(h, c.title);
    std::string line = platform::console::StatusText(h, c.columns);
    EXPECT_LE(platform::console::Columns(line), c.columns) << c.title << " in " << c.columns;
    // The lower bound keeps a line from passing by being needlessly short. Up to 40 columns the
    // whole width must be used; at 60, "encoding a.bin" needs only 14 + 1 + 2 + 30 = 47.
    EXPECT_GE(platform::console::Columns(line), std::min(c.columns, 40)) << c.title << " in " << c.columns;
  }
  SetWindowText(h, "encoding a.bin");
  EXPECT_EQ(platform::console::StatusText(h, 60), "encoding a.bin [" + std::string(30, ' ') + "]");
  // The title takes 14 columns, the blank and brackets 3, which leaves 12 of the 29 for the bar,
  // so the title need not be cut yet.
  EXPECT_EQ(platform::console::StatusText(h, 29), "encoding a.bin [" + std::string(12, ' ') + "]");
  SetWindowText(h, "encoding a_rather_long_name.bin");
  // Blank, brackets and the ten-character bar take 13 of the 30 columns, and the title is cut to
  // the remaining 17.
  EXPECT_EQ(platform::console::StatusText(h, 30), "encoding a_rather [" + std::string(10, ' ') + "]");
  SetWindowText(h, "encoding \xc3\xa9t\xc3\xa9.bin");  // two-byte characters are never split
  // Ten columns are left for the title. The accented letter counts as one column although it is
  // two bytes, so it still fits as the tenth.
  EXPECT_EQ(platform::console::StatusText(h, 23), "encoding \xc3\xa9 [" + std::string(10, ' ') + "]");
  SetWindowText(h, "decoding \x1b]0;owned\x07.txt");  // a name from outside, escaped
  EXPECT_EQ(platform::console::StatusText(h, 0),
            "decoding \\x1b]0;owned\\x07.txt [" + std::string(30, ' ') + "]");
}

struct EscapeCase {
  const char* raw;
  const char* shown;
};

TEST_F(ConsoleTest, ControlCharactersFromOutsideAreShownEscaped) {
  const EscapeCase cases[] = {
      {"plain name.txt", "plain name.txt"},
      {"a\x1b[2Jb", "a\\x1b[2Jb"},              // C0: ESC
      {"tab\there\r\n", "tab\\x09here\\x0d\\x0a"},
      {"del\x7f", "del\\x7f"},
      {"csi\xc2\x9b" "31m", "csi\\u009b31m"},      // C1 written in UTF-8
      {"nel\xc2\x85", "nel\\u0085"},
      {"lone\x9b" "31m", "lone\\x9b31m"},          // C1 as a lone byte of a name that is not UTF-8
      {"caf\xc3\xa9 \xc2\xa0\xe2\x82\xac", "caf\xc3\xa9 \xc2\xa0\xe2\x82\xac"},  // characters stay whole
      {"latin1 \xe9", "latin1 \xe9"},
      // Bidirectional controls, which reorder what follows them.
      {"invoice\xe2\x80\xaegpj.exe", "invoice\\u202egpj.exe"},
      {"\xd8\x9c\xe2\x80\x8e\xe2\x80\x8f\xe2\x80\xaa\xe2\x81\xa6\xe2\x81\xa9", "\\u061c\\u200e\\u200f\\u202a\\u2066\\u2069"},
      {"\xe2\x80\x8d\xe2\x80\xaf\xe2\x81\xa5\xf0\x9f\x93\xb7", "\xe2\x80\x8d\xe2\x80\xaf\xe2\x81\xa5\xf0\x9f\x93\xb7"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::console::Escaped(c.raw), c.shown) << c.raw;
  // The second argument keeps line feeds, for text of several lines; other controls are still
  // escaped.
  EXPECT_EQ(platform::console::Escaped("one\ntwo\x1b", true), "one\ntwo\\x1b");
}

// At a terminal a person reads the written paths: they are shown escaped,
// so a path holding ESC sequences neither retitles nor clears the terminal.
TEST_F(ConsoleTest, WrittenPathsAtATerminalAreShownEscaped) {
  // A pseudo-terminal gives the host an output that really is a terminal, while the test reads the
  // other end. O_NOCTTY keeps it from becoming the test process's controlling terminal.
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) GTEST_SKIP() << "no pseudo-terminal here";
  // Access has to be granted and the pair unlocked before the terminal side can be opened by its
  // name.
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  std::FILE* terminal = std::fopen(::ptsname(master), "w");
  ASSERT_NE(terminal, nullptr);
  {
    // The last argument is false, so the escaping checked here has to come from the output stream
    // being a terminal, not from the session being interactive.
    std::unique_ptr<platform::Host> console = platform::MakeConsoleHost(stdin, terminal, stderr, false);
    console->OutputInPlace("/out/\x1b]0;PWNED\x07\x1b[2J.bin");
    console->OutputInPlace("/out/in\nside/a.bin");
  }
  std::fclose(terminal);
  std::string shown;
  char buf[256];
  // The expected text is 57 characters, below the limit of 60, so the loop ends when read has
  // nothing more to give after the terminal side was closed. The limit only stops output that is
  // too long.
  for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;) {
    shown.append(buf, static_cast<std::size_t>(n));
    if (shown.size() >= 60) break;
  }
  ::close(master);
  // The terminal's line discipline ends each line with CR LF.
  EXPECT_EQ(shown, "/out/\\x1b]0;PWNED\\x07\\x1b[2J.bin\r\n/out/in\\x0aside/a.bin\r\n");
}

// A record's line is shown field by field as a path is: at a terminal each
// field escaped and the tabs between them kept; for a program raw, but for a
// field holding a line feed.
TEST_F(ConsoleTest, RecordLinesAreShownFieldByField) {
  const std::string line = "in\x1b[2J.eml\t1\tb\xe2\x80\xae.bin\tnew\nline";
  std::FILE* piped = std::tmpfile();
  ASSERT_NE(piped, nullptr);
  // The temporary host is gone at the end of this statement, before the file is read back.
  platform::MakeConsoleHost(stdin, piped, stderr, false)->DataLine(line);
  // A raw line feed inside a field would split one record into two for the program reading it, so
  // it is escaped even here, while ESC and the bidirectional control stay as they are.
  EXPECT_EQ(console_testing::Slurp(piped), "in\x1b[2J.eml\t1\tb\xe2\x80\xae.bin\tnew\\x0aline\n");
  std::fclose(piped);

  // The piped half is already checked at this point, so a system without pseudo-terminals skips
  // only the rest.
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) GTEST_SKIP() << "no pseudo-terminal here";
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  std::FILE* terminal = std::fopen(::ptsname(master), "w");
  ASSERT_NE(terminal, nullptr);
  platform::MakeConsoleHost(stdin, terminal, stderr, false)->DataLine(line);
  std::fclose(terminal);
  std::string shown;
  char buf[256];
  for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;) {
    shown.append(buf, static_cast<std::size_t>(n));
    // One line feed is enough to stop at, because those inside fields arrive escaped and only the
    // record's end is a real one.
    if (shown.find('\n') != std::string::npos) break;
  }
  ::close(master);
  EXPECT_EQ(shown, "in\\x1b[2J.eml\t1\tb\\u202e.bin\tnew\\x0aline\r\n");
}

// An id of 0 stands for a line that names no item.
struct MatchCase {
  const char* line;
  UINT id;
};

TEST_F(ConsoleTest, TypedLinesNameMenuItems) {
  HWND h = MakeMainWindow(WNDPROC);
  std::vector<platform::MenuItemView> menu = platform::MenuOf(h);
  // Case, ampersands and the amount of blank space do not matter, and the names of enclosing menus
  // may come first, in part or in full. The item's own text must be complete, though: "decode"
  // does not find "decode file", and a submenu's title alone is no command.
  const MatchCase cases[] = {
      {"decode file", IDM_DECODE},
      {"Decode File", IDM_DECODE},
      {"&Decode &File", IDM_DECODE},
      {"  auto\tclose ", IDM_AUTOCLOSE},
      {"file exit", IDM_EXIT},
      {"decoding", IDM_DIRS_DECODING},
      {"directories decoding", IDM_DIRS_DECODING},
      {"Options Directories Encoding", IDM_DIRS_ENCODING},
      {"about ondrix", IDM_ABOUT},
      {"2010", IDM_HELP},
      {"9999", 0},
      {"0", 0},
      {"decode", 0},
      {"help", 0},  // a menu of the bar, not an item
      {"directories", 0},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::console::MatchCommand(menu, c.line), c.id) << c.line;
}

struct WrapCase {
  const char* text;
  int columns;
  const char* wrapped;
};

TEST(WrapTest, LinesAreBrokenAtBlanksToFitTheColumns) {
  // With 10 columns, "one two three" would need 13, so it breaks after "two", while "three four"
  // fits exactly. A word longer than the line is cut, as "abcdefghij" is at 4, and a width of 0
  // turns wrapping off.
  const WrapCase cases[] = {
      {"short line\n", 20, "short line\n"},
      {"one two three four five", 10, "one two\nthree four\nfive"},
      {"exactly ten then", 10, "exactly\nten then"},
      {"one two three\n\nfour five six", 8, "one two\nthree\n\nfour\nfive six"},
      {"abcdefghij", 4, "abcd\nefgh\nij"},
      {"  - alpha beta gamma delta", 14, "  - alpha beta\n    gamma\n    delta"},  // under the item's text
      {"    indented words here", 12, "    indented\n    words\n    here"},
      {"  - alpha beta", 6, "  -\nalpha\nbeta"},  // no room for the indent on so narrow a terminal
      {"no limit at all", 0, "no limit at all"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::console::WrappedToColumns(c.text, c.columns), c.wrapped) << c.text << " in " << c.columns;
}

// A script reads the list of commands as it is, on standard error: no pager
// runs without a terminal.
TEST_F(ConsoleTest, AScriptReadsTheCommandsPlainlyWithoutAPager) {
  // The pager set below would create this file, so its absence after the run shows that no pager
  // was started.
  std::string marker = Path("pager-ran");
  const char* before = std::getenv("PAGER");
  // Copied because setenv may invalidate the pointer that getenv returned. The pointer itself is
  // used later only to tell an unset variable from an empty one.
  std::string saved = before != nullptr ? before : "";
  ::setenv("PAGER", ("touch " + marker).c_str(), 1);
  Drive("help\n");
  // The environment belongs to the whole test process, so it is restored before the checks, and a
  // variable that was unset is removed again instead of being left empty.
  if (before != nullptr) ::setenv("PAGER", saved.c_str(), 1);
  else ::unsetenv("PAGER");
  EXPECT_FALSE(Exists(marker));
  EXPECT_TRUE(Contains(stderrText, "Commands:\n  decode file                  1050\n")) << stderrText;
  EXPECT_TRUE(Contains(stderrText, "  help, ?                      this list\n")) << stderrText;
}

TEST_F(ConsoleTest, HelpTextWithoutTags) {
  // The title in the head is dropped, block elements end their lines, entities become characters,
  // and list items get the "  - " mark that the wrapping above indents under.
  EXPECT_EQ(platform::console::PlainText("<html><head><title>T</title></head><body><h1>Ondrix</h1>"
                                         "<p>Use &lt;Enter&gt;.</p><ul><li>one</li><li>two</li></ul></body></html>"),
            "Ondrix\nUse <Enter>.\n  - one\n  - two\n");
}

}  // namespace
