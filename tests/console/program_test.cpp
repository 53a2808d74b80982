// The built program in a terminal-less session: run as a child process with
// the console host and a temporary home, given files to decode or encode
// (a run that asks nothing and ends with its job) or, with --commands, a
// script on standard input; its standard output and standard error are
// taken apart.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "tests/console/console_fixture.h"

namespace {

using console_testing::Contains;
using console_testing::Quote;
using shell_testing::Mail;
using testing_support::Exists;
using testing_support::ListDir;
using testing_support::RandomBytes;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::WriteFile;

class ProgramTest : public console_testing::ProgramFixture {
 protected:
  // Runs the program in the work directory; its standard output goes to
  // `out`, its standard error to `err`.
  void Run(const std::string& args, const std::string& input) {
    std::string errFile = home.path() + "/stderr";
    std::string command = InWork() + Quote(program) + " " + args + " 2>" + Quote(errFile);
    out = RunCommand(command, input, &exitCode);
    err = ReadFile(errFile);
  }
  // Runs `rest` (the arguments and redirections of the program's own) in the
  // work directory; standard output goes to `out`, standard error as `rest` says.
  void RunShell(const std::string& rest, const std::string& input, const std::string& before = "") {
    out = RunCommand(before + InWork() + Quote(program) + " " + rest, input, &exitCode);
  }
  void WriteSettings(const std::string& text) {
    ::mkdir((home.path() + "/.config").c_str(), 0700);
    WriteFile(home.path() + "/.config/ondrix.ini", text);
  }
  std::string Settings() { return ReadFile(home.path() + "/.config/ondrix.ini"); }

  std::string out;  // standard output
  std::string err;  // standard error
};

// A file given to a run at the console is encoded beside itself without a
// question, and the program ends: nothing is read from standard input.
TEST_F(ProgramTest, EncodesTheFileGivenOnTheCommandLine) {
  std::string bytes = RandomBytes(3000, 8);
  WriteFile(work + "PHOTO.JPG", bytes);
  Run("PHOTO.JPG", "auto decode\n");
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(err, "");  // asks nothing
  std::string encoded = ReadFile(work + "PHOTO.B64");
  EXPECT_EQ(encoded.rfind("Mime-Version: 1.0\r\nContent-Type: image/jpeg; name=\"photo.jpg\"\r\n", 0), 0u) << encoded;
  EXPECT_EQ(out, work + "PHOTO.B64\n");  // the written file alone, on standard output
  EXPECT_FALSE(Exists(home.path() + "/.config/ondrix.ini"));  // nothing is written at exit
}

TEST_F(ProgramTest, ArgumentsAreJoinedIntoOnePath) {
  WriteFile(work + "my photo.jpg", "picture");
  Run("my photo.jpg", "");  // two arguments
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(Exists(work + "my photo.B64"));
}

TEST_F(ProgramTest, DecodesTheBundledSampleAndClosesByItself) {
  std::string outDir = home.path() + "/out/";
  ASSERT_EQ(::mkdir(outDir.c_str(), 0700), 0);
  WriteSettings("[Options]\nautoclose=1\nautodecode=1\n[Directories]\ndoutputdir=" + outDir + "\n");
  std::filesystem::path sample = std::filesystem::path(__FILE__).parent_path() / "../../samples/sample-mail.txt";
  ASSERT_TRUE(Exists(sample.string())) << sample;
  // With --commands a command waits on the input after the job: only Auto
  // Close ends the program before it.
  Run("--commands " + Quote(sample.string()), "about ondrix\n");
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(ListDir(outDir), (std::vector<std::string>{"ondrix.png", "readme.txt"})) << err;
  EXPECT_EQ(ReadFile(outDir + "ondrix.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_TRUE(Contains(ReadFile(outDir + "readme.txt"), "Ondrix"));
  EXPECT_FALSE(Contains(err, "ABOUT")) << err;
}

// A run on files with no terminal loads no library it does not use: the line
// editor waits for a terminal, TNEF streams are read by the program's own
// reader (no libytnef, ever), libgsf waits for an Outlook .msg, libcrypto
// for a signed mail, and the C++
// run-time is the program's own.
// Each library is time at every start.
TEST_F(ProgramTest, ARunOnFilesLoadsNoLibraryItDoesNotUse) {
  std::string outDir = home.path() + "/out/";
  ASSERT_EQ(::mkdir(outDir.c_str(), 0700), 0);
  WriteSettings("[Options]\nautoclose=1\nautodecode=1\n[Directories]\ndoutputdir=" + outDir + "\n");
  std::filesystem::path sample = std::filesystem::path(__FILE__).parent_path() / "../../samples/sample-mail.txt";
  WriteFile(work + "notes.dat", RandomBytes(2000, 5));
  for (const std::string& input : {sample.string(), work + "notes.dat"}) {
    std::string errFile = home.path() + "/stderr";
    RunCommand(InWork() + "LD_DEBUG=files " + Quote(program) + " " + Quote(input) + " 2>" + Quote(errFile), "",
               &exitCode);
    EXPECT_EQ(exitCode, 0) << input;
    std::string loads = ReadFile(errFile);
    ASSERT_TRUE(Contains(loads, "file=libc.so.6")) << "no loader trace: " << loads;
    for (const char* library : {"file=libedit", "file=libtinfo", "file=libbsd", "file=libytnef", "file=libgsf",
                                "file=libz", "file=libcrypto"})
      EXPECT_FALSE(Contains(loads, library)) << input << ": " << library << " loaded\n" << loads;
    // The sanitizers' own run-time may bring the shared C++ library; the
    // program must not ask for it.
    for (const std::string& library : {"file=libstdc++.so.6 [0];  needed by " + program,
                                       "file=libgcc_s.so.1 [0];  needed by " + program})
      EXPECT_FALSE(Contains(loads, library)) << input << ": " << library << "\n" << loads;
  }
  EXPECT_EQ(ListDir(outDir), (std::vector<std::string>{"ondrix.png", "readme.txt"}));
  EXPECT_TRUE(Exists(work + "notes.B64"));
}

// Each toggle tells its new state, from the item's text and check mark.
TEST_F(ProgramTest, ScriptTogglesAnOptionAndExits) {
  Run("--commands", "Auto Decode\nauto close\n3005\nexit\nauto close\n");
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(Settings(), "[Options]\nautodecode=1\nautoclose=0\n");
  EXPECT_EQ(err, "Auto Decode: on\nAuto Close: on\nAuto Close: off\n");
  EXPECT_EQ(out, "");
}

TEST_F(ProgramTest, WordsPeopleTypeListTheCommandsAndQuit) {
  Run("--commands", "help\n?\nHELP\nquit\nauto decode\n");
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(out, "");
  std::size_t lists = 0;
  for (std::size_t at = err.find("Commands:\n"); at != std::string::npos; at = err.find("Commands:\n", at + 1))
    ++lists;
  EXPECT_EQ(lists, 3u) << err;
  EXPECT_TRUE(Contains(err, "  auto decode [off]")) << err;
  EXPECT_TRUE(Contains(err, "  help, ?")) << err;
  EXPECT_FALSE(Contains(err, "Unknown")) << err;
  EXPECT_FALSE(Exists(home.path() + "/.config/ondrix.ini"));  // quit came before the toggle
}

// The build puts the help file where the program in its build tree looks,
// beside the program's directory as an installed program has it.
TEST_F(ProgramTest, TheProgramInItsBuildTreeFindsTheHelpFile) {
  Run("--commands", "ondrix help\n");
  std::string expected = program.substr(0, program.rfind('/') + 1) + "../share/ondrix/ondrix.hlp";
  EXPECT_EQ(err, "Help: " + expected + "\n");
  EXPECT_EQ(ReadFile(expected), ReadFile(std::string(ONDRIX_SOURCE_DIR) + "/docs/ondrix.hlp"));
}

TEST_F(ProgramTest, UnknownCommandIsHintedAndEndOfInputEnds) {
  Run("--commands", "make coffee\n");
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(Contains(err, "Unknown command \"make coffee\"")) << err;
  EXPECT_TRUE(Contains(err, "auto decode")) << err;
}

struct EndingCase {
  const char* name;
  const char* settings;  // under [Options] and [Directories]; may be empty
  const char* args;
  const char* input;
  int status;
  const char* message;  // on standard error; "" for none
};
void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

class ProgramEndingTest : public ProgramTest, public ::testing::WithParamInterface<EndingCase> {};

// 0 when the application showed no message; 1 when it showed any. The
// layer's own boxes inside a dialog (a file not found, the overwrite
// question) are no message of the application.
TEST_P(ProgramEndingTest, ExitStatusTellsWhetherAMessageWasShown) {
  const EndingCase& c = GetParam();
  if (c.settings[0] != 0) WriteSettings(c.settings);
  WriteFile(work + "photo.jpg", RandomBytes(4000, 3));
  WriteFile(work + "mail.txt", Mail({{"a.bin", "alpha"}, {"b.bin", "beta"}}));
  WriteFile(work + "other.txt", Mail({{"c.bin", "gamma"}}));  // a name no file has yet
  WriteFile(work + "prose.txt", "Nothing encoded here.\n");
  WriteFile(work + "a.bin", "old");
  Run(c.args, c.input);
  EXPECT_EQ(exitCode, c.status) << err;
  if (c.message[0] != 0) {
    EXPECT_TRUE(Contains(err, c.message)) << err;
  }
}

// A run given files asks nothing; with --commands its dialogs and then the
// commands are answered from standard input.
const EndingCase kEndings[] = {
    {"NoJobAtAll", "", "--commands", "", 0, ""},
    {"EncodeSucceeds", "", "photo.jpg", "", 0, ""},
    {"EncodeAsCancelledStillWrites", "", "--commands photo.jpg", "-\n", 0, ""},
    {"DecodeSucceeds", "", "other.txt", "", 0, ""},
    {"OverwriteQuestionAnsweredYes", "", "--commands mail.txt", "\ny\n\n", 0, "already exists"},
    {"FileNotFoundInsideTheOpenDialog", "", "--commands", "decode file\nnothere.txt\n-\n", 0, "File not found"},
    {"HelpAndAbout", "", "--commands", "ondrix help\nabout ondrix\n", 0, ""},
    {"EncodeInputMissing", "", "missing.jpg", "", 1, "missing.jpg: Can't Open Input File"},
    {"DecodeInputMissing", "", "missing.txt", "", 1, "Unable to Open Input File"},
    {"NoDataToDecode", "", "prose.txt", "", 1, "No Data to Decode"},
    {"SaveCancelled", "", "--commands mail.txt", "-\n", 1, "Save Operation Cancelled"},
    {"OverwriteRefusedThenCancelled", "", "--commands mail.txt", "\nn\n-\n", 1, "Save Operation Cancelled"},
    {"EncodeOutputCannotBeOpened", "[Directories]\neoutputdir=/nonexistent/dir\n", "photo.jpg", "", 1,
     "Can't Open Output File"},
    {"DecodeOutputCannotBeOpened", "[Directories]\ndoutputdir=/nonexistent/dir\n", "mail.txt", "", 1,
     "Unable to Open Output File"},
    {"OneFailureAmongSuccesses", "[Options]\nautodecode=1\n", "--commands",
     "encode file\nphoto.jpg\n\nencode file\nnope\ndecode file\nmail.txt\n", 1, "Can't Open Input File"},
};
INSTANTIATE_TEST_SUITE_P(Endings, ProgramEndingTest, ::testing::ValuesIn(kEndings),
                         [](const auto& info) { return std::string(info.param.name); });

// Standard output holds the written files' absolute paths, one a line, in
// the order they were put in place; prompts and messages go to standard
// error, so a caller can redirect the list and still be asked (--commands).
TEST_F(ProgramTest, StandardOutputListsExactlyTheFilesWritten) {
  std::string outDir = home.path() + "/out/";
  ASSERT_EQ(::mkdir(outDir.c_str(), 0700), 0);
  WriteFile(work + "make_mail.py",
            "import sys\n"
            "from email.message import EmailMessage\n"
            "m = EmailMessage()\n"
            "m['From'] = 'a@example.org'\n"
            "m['To'] = 'b@example.org'\n"
            "m['Subject'] = 'three files'\n"
            "m.set_content('Three files attached.')\n"
            "for name, body in [('report.pdf', b'%PDF-1.4 ' * 300), ('photo.jpg', bytes(range(256)) * 20),\n"
            "                   ('notes.txt', b'line\\n' * 50)]:\n"
            "    m.add_attachment(body, maintype='application', subtype='octet-stream', filename=name)\n"
            "    open(name + '.orig', 'wb').write(body)\n"
            "open('mail.eml', 'wb').write(bytes(m))\n");
  int rc = -1;
  RunCommand("cd " + Quote(work) + " && python3 make_mail.py", "", &rc);
  ASSERT_EQ(rc, 0);
  // Auto Decode off, which a run given the file does not consult: every
  // part goes to the output directory without a question.
  WriteSettings("[Directories]\ndoutputdir=" + outDir + "\n");
  std::rename((work + "mail.eml").c_str(), (work + "mail.txt").c_str());
  Run("mail.txt", "");
  EXPECT_EQ(exitCode, 0) << err;
  EXPECT_EQ(out, outDir + "report.pdf\n" + outDir + "photo.jpg\n" + outDir + "notes.txt\n");
  for (const char* name : {"report.pdf", "photo.jpg", "notes.txt"})
    EXPECT_TRUE(ReadFile(outDir + name) == ReadFile(work + name + ".orig")) << name;
  EXPECT_EQ(err, "");

  // Asked: the prompt goes to standard error, the path alone to standard output.
  WriteFile(work + "picture.jpg", RandomBytes(5000, 9));
  Run("--commands picture.jpg", "\n");
  EXPECT_EQ(out, work + "picture.B64\n");
  EXPECT_TRUE(Contains(err, "Encode As: " + work + "picture.B64")) << err;
}

// A name from the headers is asked for with the type of its extension, or
// All for an extension without an entry of its own.
TEST_F(ProgramTest, SaveAsForANameFromTheHeadersShowsTheTypeOfItsExtension) {
  WriteFile(work + "mail.txt", Mail({{"picture.png", std::string("\x89PNG\r\n\x1a\n", 8) + RandomBytes(300, 2)},
                                     {"table.csv", "a,b\n"}}));
  Run("--commands mail.txt", "\n\n");
  EXPECT_EQ(exitCode, 0) << err;
  EXPECT_TRUE(Contains(err, "Save As: " + work + "picture.png\n  type: PNG(*.PNG)\n")) << err;
  EXPECT_TRUE(Contains(err, "Save As: " + work + "table.csv\n  type: All(*.*)\n")) << err;
  WriteFile(work + "photo.jpg", "x");
  Run("--commands photo.jpg", "\n");
  EXPECT_TRUE(Contains(err, "  type: ")) << err;  // the encoder asks with a type of its own
}

struct OverwriteCase {
  const char* answer;  // the line after the Save As line; null: the input ends
  bool replaced;
};

// Without a terminal the overwrite question reads one line: only "y" or
// "yes", in any case, replaces the file. Otherwise the Save As asks again,
// and its next line ("-" here) cancels.
TEST_F(ProgramTest, OverwriteQuestionInAScriptReadsOneLine) {
  const OverwriteCase cases[] = {{"y", true}, {"YES", true}, {"Yes ", true}, {"n", false}, {"", false},
                                 {"yeah", false}, {nullptr, false}};
  for (const auto& c : cases) {
    std::string label = c.answer ? std::string("\"") + c.answer + "\"" : "end of input";
    WriteFile(work + "mail.txt", Mail({{"a.bin", "fresh"}}));
    WriteFile(work + "a.bin", "old");
    Run("--commands mail.txt", c.answer ? std::string("\n") + c.answer + "\n-\n" : "\n");
    EXPECT_EQ(ReadFile(work + "a.bin"), c.replaced ? "fresh" : "old") << label;
    EXPECT_TRUE(Contains(err, "a.bin already exists.")) << label << err;
    EXPECT_EQ(out, c.replaced ? work + "a.bin\n" : "") << label;
    EXPECT_EQ(exitCode, c.replaced ? 0 : 1) << label;  // a refused name ends in a cancelled save
  }
}

// -h and --help print the help and --version the version, wherever they
// stand among the arguments: nothing else runs, standard input is not read.
// A usage error says what in one line, then the usage, on standard error,
// and the status is 2.
TEST_F(ProgramTest, HelpAndVersionOptionsWhenNoSuchFileExists) {
  WriteFile(work + "photo.jpg", RandomBytes(500, 5));
  for (const char* args : {"-h", "--help", "--help me", "photo.jpg -h"}) {
    Run(args, "auto decode\n");
    EXPECT_EQ(exitCode, 0) << args;
    EXPECT_EQ(out.rfind("Usage: ondrix ", 0), 0u) << args << out;
    EXPECT_EQ(err, "") << args;
  }
  Run("--version", "auto decode\n");
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(out, "ondrix " ONDRIX_VERSION "\n");
  EXPECT_FALSE(Exists(home.path() + "/.config/ondrix.ini"));  // no command was read
  const std::pair<const char*, const char*> refused[] = {
      {"--verbose", "unrecognized option '--verbose'"},
      {"-x photo.jpg", "invalid option -- 'x'"},
      {"photo.jpg -d", "option '-d' requires an argument"},
      {"photo.jpg --output-directory", "option '--output-directory' requires an argument"},
  };
  for (const auto& [args, reason] : refused) {
    Run(args, "");
    EXPECT_EQ(exitCode, 2) << args;
    EXPECT_EQ(out, "") << args;
    std::size_t firstEnd = err.find('\n');
    ASSERT_NE(firstEnd, std::string::npos) << args;
    EXPECT_EQ(err.substr(0, firstEnd), std::string("ondrix: ") + reason) << args;
    EXPECT_EQ(err.compare(firstEnd + 1, 14, "Usage: ondrix "), 0) << args << "\n" << err;
  }
  EXPECT_EQ(ListDir(work), std::vector<std::string>{"photo.jpg"});  // nothing ran
}

// `--help` is the help even when a file of that name exists; `./--help`, or
// `--` before it, names the file.
TEST_F(ProgramTest, AFileReallyNamedLikeAnOptionIsTakenAsThePath) {
  WriteFile(work + "--help", RandomBytes(500, 4));
  Run("--help", "");
  EXPECT_EQ(exitCode, 0) << err;
  EXPECT_EQ(out.rfind("Usage: ondrix ", 0), 0u) << out;
  EXPECT_FALSE(Exists(work + "--help.B64"));
  Run("./--help", "");
  EXPECT_EQ(exitCode, 0) << err;
  EXPECT_EQ(out, work + "--help.B64\n");  // beside the input, the path spelt clean
  std::filesystem::remove(work + "--help.B64");
  Run("-- --help", "");
  EXPECT_EQ(exitCode, 0) << err;
  EXPECT_EQ(out, work + "--help.B64\n");
  // "--version" is a mail by its content: decoded when it is named as a path.
  WriteFile(work + "--version", Mail({{"inside.bin", "payload"}}));
  Run("--version", "");
  EXPECT_EQ(out, "ondrix " ONDRIX_VERSION "\n");
  EXPECT_FALSE(Exists(work + "inside.bin"));
  Run("./--version", "");
  EXPECT_EQ(exitCode, 0) << err;
  EXPECT_EQ(out, work + "inside.bin\n");
  EXPECT_EQ(ReadFile(work + "inside.bin"), "payload");
}

// A name from outside never reaches the terminal raw: the prompts and the
// messages show its control characters escaped; the list of written files is
// for programs and stays as the file system has it.
TEST_F(ProgramTest, ControlCharactersInNamesAreShownEscaped) {
  std::string name = "evil\x1b]0;owned\x07\x1b[2J\xc2\x9b" "1m.jpg";
  WriteFile(work + name, "picture");
  Run("--commands " + Quote(name), "\n");  // the Encode As prompt names it
  EXPECT_EQ(exitCode, 0) << err;
  std::string encoded = "evil\x1b]0;owned\x07\x1b[2J\xc2\x9b" "1m.B64";
  EXPECT_EQ(out, work + encoded + "\n");
  EXPECT_TRUE(Contains(err, "evil\\x1b]0;owned\\x07\\x1b[2J\\u009b1m.B64")) << err;
  EXPECT_FALSE(Contains(err, "\x1b")) << err;
  EXPECT_FALSE(Contains(err, "\xc2\x9b")) << err;
  Run(Quote("gone\x1b[31m.jpg"), "");
  EXPECT_TRUE(Contains(err, "gone\\x1b[31m.jpg: Can't Open Input File")) << err;
  EXPECT_FALSE(Contains(err, "\x1b")) << err;
}

// A standard descriptor closed by the caller is opened on /dev/null first:
// the mail is never read as the answers to the dialogs (a path of the
// sender's choosing, "y" to the overwrite question), and a lost output fails
// the run.
TEST_F(ProgramTest, ClosedStandardDescriptorsAreNeverTakenByTheInput) {
  // Lines past what the decoder's first read takes would choose a name or
  // say yes to replacing a.bin.
  std::string mail = Mail({{"a.bin", "fresh"}});
  while (mail.size() < (1 << 19)) mail += "y\n";
  WriteFile(work + "mail.txt", mail);
  WriteFile(work + "a.bin", "old");
  // The dialogs are answered from standard input.
  RunShell("--commands mail.txt <&- 2>" + Quote(home.path() + "/stderr"), "");
  err = ReadFile(home.path() + "/stderr");
  EXPECT_EQ(ReadFile(work + "a.bin"), "old") << err;
  EXPECT_EQ(ListDir(work), (std::vector<std::string>{"a.bin", "mail.txt"})) << err;
  EXPECT_EQ(out, "");
  EXPECT_EQ(exitCode, 1);  // the save was cancelled
  EXPECT_EQ(ReadFile(work + "mail.txt"), mail);

  // Standard output or standard error closed: the file is written, the run fails.
  WriteSettings("[Options]\nautodecode=1\n");
  for (const char* closed : {">&-", "2>&-"}) {
    std::filesystem::remove(work + "a.bin");
    RunShell(std::string("mail.txt ") + closed + (closed[0] == '>' ? " 2>" + Quote(home.path() + "/stderr") : ""),
             "");
    EXPECT_EQ(exitCode, 1) << closed;
    EXPECT_EQ(ReadFile(work + "a.bin"), "fresh") << closed;
    EXPECT_EQ(ListDir(work), (std::vector<std::string>{"a.bin", "mail.txt"})) << closed;
  }
  EXPECT_EQ(ReadFile(home.path() + "/stderr"), "ondrix: Standard Output Closed\n");
  RunShell("--version >&- 2>" + Quote(home.path() + "/stderr"), "");
  EXPECT_EQ(exitCode, 1);
  EXPECT_EQ(ReadFile(home.path() + "/stderr"), "ondrix: Standard Output Closed\n");
}

// A failed write of standard output fails the run, said once: a script never
// takes an incomplete list of written paths for success.
TEST_F(ProgramTest, StandardOutputThatFailsFailsTheRun) {
  if (!Exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  WriteFile(work + "mail.txt", Mail({{"a.bin", "one"}, {"b.bin", "two"}}));
  WriteSettings("[Options]\nautodecode=1\n");
  for (const char* args : {"mail.txt", "--help", "--version"}) {
    Run(std::string(args) + " >/dev/full", "");
    EXPECT_EQ(exitCode, 1) << args;
    EXPECT_EQ(err, "ondrix: Unable to Write Standard Output\n") << args;
  }
  EXPECT_EQ(ReadFile(work + "b.bin"), "two");
}

// In a pipe the written paths stay raw, except one holding a line feed,
// which would read as two paths: escaped, it names no file.
TEST_F(ProgramTest, APathHoldingALineFeedIsPrintedEscapedInAPipe) {
  // A directory named so by another user of a shared directory; the
  // encoded file goes beside its input.
  const std::pair<std::string, std::string> cases[] = {
      {"in\nside", "in\\x0aside"},
      {"esc\x1b]0;PWNED\x07", "esc\x1b]0;PWNED\x07"},  // raw: the list is for programs
  };
  for (const auto& [dir, printed] : cases) {
    ASSERT_EQ(::mkdir((work + dir).c_str(), 0700), 0);
    WriteFile(work + dir + "/x.bin", "bytes");
    Run(Quote(dir + "/x.bin"), "");
    EXPECT_EQ(exitCode, 0) << err;
    EXPECT_TRUE(Exists(work + dir + "/x.B64"));
    EXPECT_EQ(out, work + printed + "/x.B64\n");
  }
}

// Under a file-size limit smaller than a part, the write fails as on a full
// disk: the job's message, the old file kept, no temporary file left; the
// program is not killed by SIGXFSZ.
TEST_F(ProgramTest, AFileSizeLimitSmallerThanAPartFailsItsWrite) {
  WriteFile(work + "mail.txt", Mail({{"a.bin", RandomBytes(1 << 20, 3)}}));
  WriteFile(work + "a.bin", "old");
  WriteSettings("[Options]\nautodecode=1\n");
  RunShell("mail.txt 2>" + Quote(home.path() + "/stderr"), "", "ulimit -f 200 && ");
  err = ReadFile(home.path() + "/stderr");
  EXPECT_EQ(exitCode, 1) << err;
  EXPECT_TRUE(Contains(err, "Unable to Write Output File")) << err;
  EXPECT_EQ(ReadFile(work + "a.bin"), "old");
  EXPECT_EQ(ListDir(work), (std::vector<std::string>{"a.bin", "mail.txt"}));
  EXPECT_EQ(out, "");
}

// A toggle that cannot be written prints no new state: the option kept its
// value, the message says why, and the run fails.
TEST_F(ProgramTest, AToggleThatCannotBeWrittenSaysSoAndFails) {
  WriteFile(home.path() + "/.config", "a file where the directory would be");
  Run("--commands", "auto decode\n");
  EXPECT_EQ(exitCode, 1) << err;
  EXPECT_TRUE(Contains(err, "Unable to Write Settings File")) << err;
  EXPECT_FALSE(Contains(err, "Auto Decode:")) << err;
}

// A name whose bidirectional controls would show "invoiceexe.jpg" for an
// .exe: the Save As prompt and the file written have '-' in their place.
TEST_F(ProgramTest, BidirectionalControlsInANameBecomeDashes) {
  std::string mail =
      "Mime-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"B\"\r\n\r\n--B\r\n"
      "Content-Type: application/octet-stream\r\n"
      "Content-Disposition: attachment; filename*=utf-8''invoice%E2%80%AEgpj.exe\r\n"
      "Content-Transfer-Encoding: base64\r\n\r\nTVo=\r\n--B\r\n"
      "Content-Type: application/octet-stream\r\n"
      "Content-Disposition: attachment; filename=\"=?utf-8?B?4oGmYeKBqWLigI8uZXhl?=\"\r\n"
      "Content-Transfer-Encoding: base64\r\n\r\nTVo=\r\n--B--\r\n";
  WriteFile(work + "mail.txt", mail);
  WriteSettings("[Options]\nlongnames=1\n");
  Run("--commands mail.txt", "\n\n");  // each Save As prompt shows the name
  EXPECT_EQ(exitCode, 0) << err;
  EXPECT_TRUE(Contains(err, "Save As: " + work + "invoice-gpj.exe\n")) << err;
  EXPECT_TRUE(Contains(err, "Save As: " + work + "-a-b-.exe\n")) << err;
  EXPECT_EQ(ListDir(work), (std::vector<std::string>{"-a-b-.exe", "invoice-gpj.exe", "mail.txt"}));
  EXPECT_EQ(out, work + "invoice-gpj.exe\n" + work + "-a-b-.exe\n");
}

}  // namespace
