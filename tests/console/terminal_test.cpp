// The built program at a pseudo-terminal: the status line fits the width it
// is given and follows a resize, the line is clean when the program ends, and
// the prompts are edited with a history.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/hosts/console/console_internal.h"
#include "tests/console/console_fixture.h"

namespace {

using console_testing::Contains;
using console_testing::Quote;
using testing_support::RandomBytes;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::WriteFile;

// The pieces of a transcript that a terminal would put on one line: split at
// each carriage return and line feed, with the escape sequences removed.
std::vector<std::string> ScreenPieces(const std::string& transcript) {
  std::vector<std::string> pieces(1);
  for (std::size_t i = 0; i < transcript.size(); ++i) {
    char c = transcript[i];
    if (c == '\r' || c == '\n') {
      pieces.emplace_back();
    } else if (c == '\x1b') {
      if (i + 1 < transcript.size() && transcript[i + 1] == '[') {
        i += 2;
        while (i < transcript.size() && !(transcript[i] >= 0x40 && transcript[i] <= 0x7e)) ++i;
      } else {
        ++i;
      }
    } else if (static_cast<unsigned char>(c) >= 0x20) {
      pieces.back() += c;
    }
  }
  return pieces;
}

class TerminalTest : public console_testing::ProgramFixture {
 protected:
  // Plays `steps` (see pty_session.py) with the program at a terminal of
  // `columns`; fills `transcript` and `out` (its standard output).
  // With `stdoutShown` the program's standard output is the terminal too.
  // With `inNamespace`, the session runs in a mount namespace of its own
  // after those shell commands.
  void Session(int columns, const std::string& args, const std::string& steps, bool stdoutShown = false,
               const std::string& inNamespace = "") {
    std::string outFile = stdoutShown ? std::string("-") : home.path() + "/stdout";
    std::string transcriptFile = home.path() + "/transcript";
    std::string command = InWork() + "python3 " + Quote(ONDRIX_PTY_SESSION) + " " +
                          std::to_string(columns) + " " + Quote(outFile) + " " + Quote(transcriptFile) + " " +
                          (programEnvironment.empty() ? "" : "/usr/bin/env " + programEnvironment + " ") +
                          Quote(program) + " " + args;
    if (!inNamespace.empty()) command = "unshare -m sh -c " + Quote(inNamespace + " && " + command);
    RunCommand(command, steps, &exitCode);
    transcript = ReadFile(transcriptFile);
    out = stdoutShown ? std::string() : ReadFile(outFile);
  }

  std::string transcript;
  std::string out;
  std::string programEnvironment;  // NAME=VALUE words, quoted, set for the program alone
};

const char kLongName[] = "a_rather_long_file_name_for_the_status_line.bin";

// Encodes a file whose title is wider than the terminal (with --commands),
// then ends at the prompt with Ctrl-D.
const char kEncodeAndEnd[] =
    "wait [Enter: this name\n"
    "send \\r\n"
    "wait Commands (\n"
    "wait > \n"
    "send \\x04\n";

// A run given the file asks nothing and ends with its job; with --commands
// it asks, and ends at the prompt. Either way the status line fits.
TEST_F(TerminalTest, StatusLineFitsTheTerminalAndIsClearedAtTheEnd) {
  WriteFile(work + kLongName, RandomBytes(3000000, 7));
  const std::pair<std::string, std::string> runs[] = {{kLongName, ""},
                                                      {std::string("--commands ") + kLongName, kEncodeAndEnd}};
  for (const auto& [args, steps] : runs) {
    for (int columns : {40, 120}) {
      SCOPED_TRACE(args);
      std::filesystem::remove(work + "a_rather_long_file_name_for_the_status_line.B64");
      Session(columns, args, steps);
      ASSERT_EQ(exitCode, 0) << columns << "\n" << transcript;
      EXPECT_EQ(out, work + "a_rather_long_file_name_for_the_status_line.B64\n");
      // The status line, alone or before the command prompt, never reaches
      // the last column, so it never wraps.
      bool barShown = false;
      for (const auto& piece : ScreenPieces(transcript)) {
        if (piece.rfind("encoding ", 0) != 0 && piece.rfind("Ondrix [", 0) != 0) continue;
        EXPECT_LT(platform::console::Columns(piece), columns) << columns << ": " << piece;
        if (piece.rfind("encoding a_rather", 0) == 0 && Contains(piece, "[#")) barShown = true;
      }
      EXPECT_TRUE(barShown) << columns << "\n" << transcript;
      // Every drawing of the status line starts by clearing the line it takes.
      for (std::size_t at = transcript.find("encoding a_"); at != std::string::npos;
           at = transcript.find("encoding a_", at + 1))
        EXPECT_EQ(transcript.substr(at - 4, 4), "\r\x1b[K") << columns;
      // At the end the line is empty again: the shell's prompt starts clean.
      std::size_t lastClear = transcript.rfind("\r\x1b[K");
      ASSERT_NE(lastClear, std::string::npos);
      EXPECT_EQ(ScreenPieces(transcript.substr(lastClear)).back(), "") << transcript.substr(lastClear);
    }
  }
}

// Standard output on the same terminal: each written path stands alone on its
// line, and the status line, drawn again below it, still fits.
TEST_F(TerminalTest, WrittenPathsStandAloneBesideTheStatusLine) {
  WriteFile(work + kLongName, RandomBytes(3000000, 11));
  WriteFile(work + "second.bin", RandomBytes(2000000, 12));
  const int columns = 60;
  Session(columns, std::string("--commands ") + kLongName,
          "wait [Enter: this name\n"
          "send \\r\n"
          "wait > \n"
          "send encode file\\r\n"
          "wait > \n"
          "send second.bin\\r\n"
          "wait [Enter: this name\n"
          "send \\r\n"
          "wait Ondrix [\n"
          "wait > \n"
          "send \\x04\n",
          true);
  ASSERT_EQ(exitCode, 0) << transcript;
  std::vector<std::string> paths = {work + "a_rather_long_file_name_for_the_status_line.B64", work + "second.B64"};
  std::vector<std::string> pieces = ScreenPieces(transcript);
  for (const auto& path : paths) {
    bool alone = false;
    for (const auto& piece : pieces) {
      if (!Contains(piece, path) || piece.rfind("Encode As: ", 0) == 0) continue;  // the dialog's proposal
      EXPECT_EQ(piece, path) << "a path shares its line";
      alone = alone || piece == path;
    }
    EXPECT_TRUE(alone) << path << "\n" << transcript;
  }
  // After each path the status line is drawn again on the next line.
  for (const auto& path : paths) {
    std::size_t at = transcript.rfind(path + "\r\n");
    ASSERT_NE(at, std::string::npos) << transcript;
    EXPECT_EQ(transcript.substr(at + path.size() + 2, 4), "\r\x1b[K") << path;
  }
  for (const auto& piece : pieces) {
    if (piece.rfind("encoding ", 0) != 0 && piece.rfind("Ondrix [", 0) != 0) continue;
    EXPECT_LT(platform::console::Columns(piece), columns) << piece;
  }
}

TEST_F(TerminalTest, StatusLineFollowsAResize) {
  WriteFile(work + kLongName, RandomBytes(3000000, 8));
  Session(120, "",
          "wait > \n"
          "resize 40\n"
          "send encode file\\r\n"
          "wait > \n"
          "send " + std::string(kLongName) + "\\r\n"
          "wait [Enter: this name\n"
          "send \\r\n"
          "wait encoding a_\n"
          "wait Ondrix [\n"
          "wait > \n"
          "send quit\\r\n");
  ASSERT_EQ(exitCode, 0) << transcript;
  std::size_t resized = transcript.find('\0');
  ASSERT_NE(resized, std::string::npos);
  bool barShown = false;
  for (const auto& piece : ScreenPieces(transcript.substr(resized + 1))) {
    if (piece.rfind("encoding ", 0) != 0 && piece.rfind("Ondrix [", 0) != 0) continue;
    EXPECT_LT(platform::console::Columns(piece), 40) << piece;
    barShown = true;
  }
  EXPECT_TRUE(barShown) << transcript;
}

// At a terminal the command prompt is edited through libedit: the Up arrow
// brings the last command back, and each toggle tells its new state.
TEST_F(TerminalTest, PromptHasHistoryAndTogglesTellTheirState) {
  Session(80, "",
          "wait > \n"
          "send auto decode\\r\n"
          "wait Auto Decode: on\n"
          "wait > \n"
          "send \\x1b[A\\r\n"
          "wait Auto Decode: off\n"
          "wait > \n"
          "send ?\\r\n"
          "wait Commands:\n"
          "wait > \n"
          "send quit\\r\n");
  EXPECT_EQ(exitCode, 0) << transcript;
  EXPECT_FALSE(Contains(transcript, "^[[A")) << transcript;
  EXPECT_FALSE(Contains(transcript, "Unknown command")) << transcript;
  EXPECT_EQ(ReadFile(home.path() + "/.config/ondrix.ini"), "[Options]\nautodecode=0\n");
  EXPECT_EQ(out, "");
}

// `text` with every run of blanks and line ends made one blank.
std::string OneLine(const std::string& text) {
  std::string out;
  for (char c : text) {
    bool blank = c == ' ' || c == '\n';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  return out;
}

// At a terminal the help file and the list of commands go through the pager
// $PAGER names, the help file as text without its markup, every line short
// of the terminal's last column.
TEST_F(TerminalTest, HelpAndTheCommandsArePagedToTheTerminalsWidth) {
  for (int columns : {40, 100}) {
    std::string paged = home.path() + "/paged";
    std::remove(paged.c_str());
    programEnvironment = Quote("PAGER=cat >>" + Quote(paged));
    Session(columns, "",
            "wait > \n"
            "send ondrix help\\r\n"
            "wait > \n"
            "send ?\\r\n"
            "wait > \n"
            "send quit\\r\n");
    EXPECT_EQ(exitCode, 0) << transcript;
    EXPECT_TRUE(Contains(transcript, "Help: ")) << transcript;
    EXPECT_FALSE(Contains(transcript, "Ondrix turns any file")) << "the help was printed, not paged";
    std::string text = ReadFile(paged);
    EXPECT_TRUE(Contains(OneLine(text), "Ondrix turns any file into a MIME attachment")) << text;
    EXPECT_FALSE(Contains(text, "<h1>")) << text;
    EXPECT_TRUE(Contains(text, "Commands:\n  decode file")) << text;
    std::istringstream lines(text);
    int filled = 0;  // lines that a narrower wrapping would not have made
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LT(platform::console::Columns(line), columns) << columns << ": " << line;
      if (platform::console::Columns(line) >= columns - 12) ++filled;
    }
    EXPECT_GT(filled, 0) << "no line was filled to the width of " << columns;
  }
}

// Without $PAGER the text goes to less, told to end by itself on a short
// text; without less it is printed as it is.
TEST_F(TerminalTest, WithoutAPagerLessShowsTheCommandsElseTheyArePrinted) {
  std::string bin = home.path() + "/bin";
  ASSERT_EQ(::mkdir(bin.c_str(), 0700), 0);
  std::string paged = home.path() + "/paged";
  WriteFile(bin + "/less", "#!/bin/sh\necho \"LESS=$LESS\" >" + Quote(paged) + "\ncat >>" + Quote(paged) + "\n");
  ASSERT_EQ(::chmod((bin + "/less").c_str(), 0700), 0);
  const char kSteps[] =
      "wait > \n"
      "send ?\\r\n"
      "wait > \n"
      "send quit\\r\n";
  programEnvironment = Quote("PATH=" + bin + ":/usr/bin:/bin");
  Session(80, "", kSteps);
  EXPECT_EQ(exitCode, 0) << transcript;
  std::string text = ReadFile(paged);
  EXPECT_EQ(text.rfind("LESS=FRX\nCommands:\n  decode file", 0), 0u) << text;

  std::remove(paged.c_str());
  std::string noLess = home.path() + "/empty";
  ASSERT_EQ(::mkdir(noLess.c_str(), 0700), 0);
  programEnvironment = Quote("PATH=" + noLess);
  Session(80, "", kSteps);
  EXPECT_EQ(exitCode, 0) << transcript;
  EXPECT_FALSE(testing_support::Exists(paged));
  // The list at the start, and again as asked for.
  std::size_t first = transcript.find("decode file");
  ASSERT_NE(first, std::string::npos) << transcript;
  EXPECT_NE(transcript.find("decode file", first + 1), std::string::npos) << transcript;
}

// A dialog's line prompt is edited too: a path typed at the Open prompt comes
// back with the Up arrow at the next one.
TEST_F(TerminalTest, DialogPromptsKeepAHistoryOfTheirOwn) {
  WriteFile(work + "photo.jpg", RandomBytes(2000, 9));
  Session(80, "",
          "wait > \n"
          "send encode file\\r\n"
          "wait > \n"
          "send photo.jpg\\r\n"
          "wait [Enter: this name\n"
          "send \\r\n"
          "wait Ondrix [\n"
          "wait > \n"
          "send encode file\\r\n"
          "wait Open:\n"
          "wait > \n"
          "send \\x1b[A\\r\n"
          "wait [Enter: this name\n"
          "send other.b64\\r\n"
          "wait Ondrix [\n"
          "wait > \n"
          "send \\x04\n");
  EXPECT_EQ(exitCode, 0) << transcript;
  EXPECT_EQ(out, work + "photo.B64\n" + work + "other.b64\n");
}

// A mail of 40 attachments, p00.bin to p39.bin, to be decoded into a tmpfs
// of a mount namespace of the session's own: the output directory.
class HeldFilesTest : public TerminalTest {
 protected:
  void SetUp() override {
    TerminalTest::SetUp();
    outDir = home.path() + "/out";
    ASSERT_EQ(::mkdir(outDir.c_str(), 0700), 0);
    int rc = -1;
    std::string said = RunCommand("unshare -m sh -c " +
                                      Quote("mount -t tmpfs ondrix-test " + Quote(outDir) + " && umount " + Quote(outDir)) +
                                      " 2>&1",
                                  "", &rc);
    if (rc != 0) GTEST_SKIP() << "no mount namespace with a tmpfs can be made here (unshare -m, mount -t tmpfs): " << said;
    std::vector<shell_testing::Attachment> parts;
    for (int i = 0; i < 40; ++i)
      parts.push_back({"p" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".bin", RandomBytes(1000, static_cast<unsigned>(i))});
    WriteFile(work + "many.txt", shell_testing::Mail(parts));
    ::mkdir((home.path() + "/.config").c_str(), 0700);
  }
  void WriteSettings(const std::string& options) {
    WriteFile(home.path() + "/.config/ondrix.ini", "[Options]\n" + options + "[Directories]\ndoutputdir=" + outDir + "/\n");
  }
  std::string Mount() const { return "mount -t tmpfs ondrix-test " + Quote(outDir); }
  // A shell step that lists the output directory into the file "listed".
  std::string ListOutputs() const { return "ls " + Quote(outDir) + " > " + Quote(home.path() + "/listed"); }
  // The names that step listed.
  long Listed() const {
    std::string listed = ReadFile(home.path() + "/listed");
    return std::count(listed.begin(), listed.end(), '\n');
  }

  std::string outDir;
};

// Auto Decode on, the last part's name taken by a directory: the program
// waits at the message box in the middle of the job, and the tmpfs the 39
// outputs went to can be unmounted then.
TEST_F(HeldFilesTest, TheOutputsDiskUnmountsAtAMessageBoxInTheMiddleOfAJob) {
  WriteSettings("autodecode=1\n");
  std::string rcFile = home.path() + "/umount.rc", errFile = home.path() + "/umount.err";
  // --commands: the message waits for its key, and the prompt comes after the job.
  Session(80, "--commands many.txt",
          "wait Unable to Open Output File\n"
          "wait [Enter: OK, c: Cancel] \n"
          "shell " + ListOutputs() + "; umount " + Quote(outDir) + " 2>" + Quote(errFile) + "; echo $? >" +
              Quote(rcFile) + "\n"
          "send \\r\n"
          "wait Commands (\n"
          "wait > \n"
          "send \\x04\n",
          false, Mount() + " && mkdir " + Quote(outDir + "/p39.bin"));
  ASSERT_NE(exitCode, 100) << transcript;
  EXPECT_TRUE(Contains(transcript, outDir + "/p39.bin: Unable to Open Output File")) << transcript;
  EXPECT_EQ(Listed(), 40);  // the 39 outputs and the directory
  EXPECT_EQ(ReadFile(rcFile), "0\n") << "umount: " << ReadFile(errFile);
}

// Auto Decode off: at the Save As prompt of the last part no descriptor of
// the program is open in the output directory; its input stays open. (The
// output directory cannot be unmounted there all the same: each Save As
// answered makes the chosen file's directory current.)
TEST_F(HeldFilesTest, NoFileIsOpenInTheOutputDirectoryAtASaveAsPrompt) {
  WriteSettings("");
  std::string steps;
  for (int i = 0; i < 39; ++i) steps += "wait [Enter: this name\nwait > \nsend \\r\n";
  std::string fdsFile = home.path() + "/fds";
  steps += "wait Save As: " + outDir + "/p39.bin\n"
           "wait > \n"
           "shell " + ListOutputs() + "; ls -l /proc/$PTY_CHILD/fd >" + Quote(fdsFile) + "\n"
           "send -\\r\n"
           "wait [Enter: OK, c: Cancel] \n"
           "send \\r\n"
           "wait Commands (\n"
           "wait > \n"
           "send \\x04\n";
  Session(80, "--commands many.txt", steps, false, Mount());  // the Save As prompts
  ASSERT_NE(exitCode, 100) << transcript;
  EXPECT_EQ(Listed(), 39);
  std::string fds = ReadFile(fdsFile);
  EXPECT_TRUE(Contains(fds, work + "many.txt")) << fds;
  EXPECT_FALSE(Contains(fds, outDir + "/")) << fds;
}

}  // namespace
