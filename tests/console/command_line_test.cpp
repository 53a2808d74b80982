// The built program as a command: its arguments read as GNU tools read
// them, several inputs and standard input as one job, a run that ends by
// itself, and the exit statuses scripts rely on. The mails come from
// Python's email package, which also reads back the files they carry.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/console/console_fixture.h"

namespace {

using console_testing::Contains;
using console_testing::Quote;
using testing_support::Exists;
using testing_support::ListDir;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::WriteFile;

class CommandLineTest : public console_testing::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    mails = home.path() + "/mails/";
    int status = -1;
    RunCommand("mkdir -p " + Quote(mails) + " && python3 " + Quote(std::string(ONDRIX_SOURCE_DIR) +
                                                                    "/tests/console/cli_mails.py") +
                   " " + Quote(mails),
               "", &status);
    ASSERT_EQ(status, 0) << "the mails could not be made";
  }

  // Runs `prepare` (shell commands, M standing for the mails' directory) in
  // the work directory, then the program with `args` and `redirect` (its
  // standard input); `out` and `err` get its standard output and error.
  void Run(const std::string& prepare, const std::string& args, const std::string& redirect = "</dev/null") {
    std::string errFile = home.path() + "/stderr";
    std::string setup = "M=" + Quote(mails) + " && " + (prepare.empty() ? "" : prepare + " && ");
    // In a session of its own the program has no terminal, wherever the
    // tests run from.
    std::string command = "cd " + Quote(work) + " && " + setup + InWork() + "setsid -w " + Quote(program) + " " +
                          args + " " + redirect + " 2>" + Quote(errFile);
    out = RunCommand(command, "", &exitCode);
    err = ReadFile(errFile);
  }

  // The bytes Python's email read from `mail` for its attachment `file`.
  std::string Expected(const std::string& mail, const std::string& file) const {
    return ReadFile(mails + "expected/" + mail + "/" + file);
  }

  // Every file under the work directory, relative, sorted.
  std::vector<std::string> WorkFiles() const {
    std::string listing = RunCommand("cd " + Quote(work) + " && find . -type f | sed 's|^\\./||' | sort", "");
    std::vector<std::string> files;
    for (std::size_t at = 0, end; at < listing.size(); at = end + 1) {
      end = listing.find('\n', at);
      if (end == std::string::npos) end = listing.size();
      if (end > at) files.push_back(listing.substr(at, end - at));
    }
    return files;
  }

  std::string mails;
  std::string out;
  std::string err;
};

// One output a case expects: its path under the work directory and the
// attachment (mail/file) it holds.
struct Written {
  const char* path;
  const char* mail;
  const char* file;
};

struct ArgumentCase {
  const char* name;
  const char* prepare;   // shell commands in the work directory; M is the mails' directory
  const char* args;
  const char* redirect;  // the program's standard input
  int exitStatus;
  std::vector<const char*> inputs;  // files the case put in the work directory
  std::vector<Written> written;     // every other file there afterwards, in the order written
  const char* said;                 // a text standard error must hold; "" for nothing at all
};

void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.name; }

const ArgumentCase kArgumentCases[] = {
    {"OnePathWithBlanksTypedWithoutQuotes", "cp \"$M/a.eml\" 'My Letter.eml'", "My Letter.eml", "</dev/null", 0,
     {"My Letter.eml"},
     {{"image001.png", "a", "image001.png"}, {"Letter to the board.docx", "a", "Letter to the board.docx"}},
     ""},
    {"SeveralFilesAreOneJobWithNamesUniqueAcrossIt", "cp \"$M/a.eml\" \"$M/b.eml\" .", "a.eml b.eml", "</dev/null",
     0, {"a.eml", "b.eml"},
     {{"image001.png", "a", "image001.png"},
      {"Letter to the board.docx", "a", "Letter to the board.docx"},
      {"image001 (2).png", "b", "image001.png"}},
     ""},
    {"FoldersAndFilesMixedWithOptionsAfterThem", "mkdir box && cp \"$M/b.eml\" box/ && cp \"$M/a.eml\" .",
     "box a.eml -d out", "</dev/null", 0, {"box/b.eml", "a.eml"},
     {{"out/image001.png", "b", "image001.png"},
      {"out/image001 (2).png", "a", "image001.png"},
      {"out/Letter to the board.docx", "a", "Letter to the board.docx"}},
     ""},
    {"DoubleDashEndsTheOptions", "cp \"$M/b.eml\" ./-q.eml", "-d out -- -q.eml", "</dev/null", 0, {"-q.eml"},
     {{"out/image001.png", "b", "image001.png"}}, ""},
    {"ADotSlashNamesAFileThatLooksLikeAnOption", "cp \"$M/b.eml\" ./-x", "./-x", "</dev/null", 0, {"-x"},
     {{"image001.png", "b", "image001.png"}}, ""},
    {"ADashIsStandardInputNamedAfterStdin", "", "-d out -", "<\"$M/nameless.eml\"", 0, {},
     {{"out/stdin.png", "nameless", "nameless-0"}}, ""},
    {"APipedMailIsDecodedWithoutAnArgument", "", "-d out", "<\"$M/nameless.eml\"", 0, {},
     {{"out/stdin.png", "nameless", "nameless-0"}}, ""},
    {"AMissingInputIsNamedCountedAndTheOthersDecoded", "cp \"$M/b.eml\" .", "nosuch.eml b.eml", "</dev/null", 1,
     {"b.eml"}, {{"image001.png", "b", "image001.png"}}, "nosuch.eml: 1 of 2 mails could not be read"},
    {"AnUnknownLongOptionIsAUsageError", "cp \"$M/b.eml\" .", "--bogus b.eml", "</dev/null", 2, {"b.eml"}, {},
     "ondrix: unrecognized option '--bogus'\nUsage: ondrix"},
    {"AnUnknownShortOptionIsAUsageError", "cp \"$M/b.eml\" .", "b.eml -z", "</dev/null", 2, {"b.eml"}, {},
     "ondrix: invalid option -- 'z'\nUsage: ondrix"},
    {"AMissingOptionArgumentIsAUsageError", "cp \"$M/b.eml\" .", "b.eml -d", "</dev/null", 2, {"b.eml"}, {},
     "ondrix: option '-d' requires an argument\nUsage: ondrix"},
    {"AskWithoutATerminalIsAUsageError", "cp \"$M/b.eml\" .", "--ask b.eml", "</dev/null", 2, {"b.eml"}, {},
     "needs a terminal"},
};

class ArgumentTableTest : public CommandLineTest, public ::testing::WithParamInterface<ArgumentCase> {};

TEST_P(ArgumentTableTest, TakesTheInputsAndOptionsAsGnuToolsDo) {
  const ArgumentCase& c = GetParam();
  Run(c.prepare, c.args, c.redirect);
  EXPECT_EQ(exitCode, c.exitStatus) << err;
  std::vector<std::string> expectedFiles;
  std::string expectedOut;
  for (const char* input : c.inputs) expectedFiles.push_back(input);
  for (const Written& w : c.written) {
    expectedFiles.push_back(w.path);
    expectedOut += work + w.path + "\n";
    EXPECT_TRUE(ReadFile(work + w.path) == Expected(w.mail, w.file)) << w.path;
  }
  std::sort(expectedFiles.begin(), expectedFiles.end());
  EXPECT_EQ(WorkFiles(), expectedFiles);
  EXPECT_EQ(out, expectedOut);  // the paths written, in order, and nothing else
  if (c.said[0] == 0) EXPECT_EQ(err, "");
  else EXPECT_TRUE(Contains(err, c.said)) << err;
}

INSTANTIATE_TEST_SUITE_P(Cases, ArgumentTableTest, ::testing::ValuesIn(kArgumentCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A mail on a pipe is data: the words of its body that a console would
// take as commands change no setting and print no command list.
TEST_F(CommandLineTest, APipedMailWithCommandWordsChangesNoSetting) {
  Run("", "-d out", "<\"" + mails + "commands.eml\"");
  std::string viaCat = RunCommand("cat " + Quote(mails + "commands.eml") + " | (" + InWork() + Quote(program) +
                                      " -d piped) 2>&1",
                                  "", &exitCode);
  EXPECT_EQ(exitCode, 0) << viaCat;
  EXPECT_TRUE(ReadFile(work + "piped/Quarterly report.pdf") == Expected("commands", "Quarterly report.pdf"));
  EXPECT_TRUE(ReadFile(work + "out/Quarterly report.pdf") == Expected("commands", "Quarterly report.pdf"));
  EXPECT_FALSE(Exists(home.path() + "/.config/ondrix.ini"));
  EXPECT_FALSE(Contains(err + viaCat, "Unknown command"));
  EXPECT_FALSE(Contains(err + viaCat, "Commands"));
}

// -d takes every output, nameless ones too (never beside the input), makes
// the directory with its parents, and is refused when it is a mail store.
TEST_F(CommandLineTest, AnOutputDirectoryTakesNamelessPartsAndRefusesAMailStore) {
  Run("mkdir sub && cp \"$M/nameless.eml\" sub/scan.eml", "-d made/below sub/scan.eml");
  EXPECT_EQ(exitCode, 0) << err;
  EXPECT_EQ(out, work + "made/below/scan.png\n");
  EXPECT_TRUE(ReadFile(work + "made/below/scan.png") == Expected("nameless", "nameless-0"));
  EXPECT_EQ(ListDir(work + "sub"), std::vector<std::string>{"scan.eml"});

  Run("mkdir -p Maildir/cur Maildir/new Maildir/tmp", "-d Maildir/cur sub/scan.eml");
  EXPECT_EQ(exitCode, 1);
  EXPECT_EQ(out, "");
  EXPECT_TRUE(Contains(err, "Unable to Open Output File")) << err;
  EXPECT_EQ(ListDir(work + "Maildir/cur"), std::vector<std::string>{});
}

// A run given its inputs keeps what stands under an output's name and takes
// the next free name; --overwrite replaces it. The path list says which.
TEST_F(CommandLineTest, AnExistingFileIsKeptUnlessOverwriteIsGiven) {
  const std::string old = "an older picture";
  Run("cp \"$M/a.eml\" . && mkdir out && printf '%s' " + Quote(old) + " > out/image001.png", "-d out a.eml");
  EXPECT_EQ(exitCode, 0) << err;
  EXPECT_EQ(ReadFile(work + "out/image001.png"), old);
  EXPECT_TRUE(ReadFile(work + "out/image001 (2).png") == Expected("a", "image001.png"));
  EXPECT_TRUE(Contains(out, work + "out/image001 (2).png\n")) << out;

  Run("", "--short-names -d out a.eml");
  EXPECT_EQ(exitCode, 0) << err;
  EXPECT_EQ(ReadFile(work + "out/image001.png"), old);
  EXPECT_TRUE(ReadFile(work + "out/image0~2.png") == Expected("a", "image001.png"));
  EXPECT_TRUE(Contains(out, work + "out/Letter-t.doc\n")) << out;

  Run("", "--overwrite -d out a.eml");
  EXPECT_EQ(exitCode, 0) << err;
  EXPECT_TRUE(ReadFile(work + "out/image001.png") == Expected("a", "image001.png"));
  EXPECT_EQ(out, work + "out/image001.png\n" + work + "out/Letter to the board.docx\n");
}

// The window's setting is not consulted at the console: with Auto Decode
// off a run still asks nothing and ends by itself; nothing waits for input.
TEST_F(CommandLineTest, AConsoleRunAsksNothingWhateverAutoDecodeSays) {
  ::mkdir((home.path() + "/.config").c_str(), 0700);
  WriteFile(home.path() + "/.config/ondrix.ini", "[Options]\nautodecode=0\n");
  Run("cp \"$M/b.eml\" . && head -c 3000 /dev/urandom > photo.jpg", "b.eml photo.jpg");
  EXPECT_EQ(exitCode, 0) << err;
  EXPECT_EQ(out, work + "image001.png\n" + work + "photo.B64\n");
  EXPECT_FALSE(Contains(err, "Save As")) << err;
  EXPECT_FALSE(Contains(err, "Encode As")) << err;
}

// A file that is no mail, named through /dev/stdin, is encoded into the
// current directory: /dev is no place for a file of the user's.
TEST_F(CommandLineTest, AFileNamedThroughDevIsEncodedIntoTheCurrentDirectory) {
  Run("head -c 3000 /dev/urandom > photo.jpg", "/dev/stdin", "<photo.jpg");
  bool besideTheName = Exists("/dev/stdin.B64");
  std::remove("/dev/stdin.B64");
  EXPECT_FALSE(besideTheName);
  EXPECT_EQ(exitCode, 0) << err;
  EXPECT_EQ(out, work + "stdin.B64\n");
}

// The listing options reach the job: --list writes nothing and tells each
// part on a line; --json writes and tells each file as a JSON object in
// place of its bare path, names unique across the inputs either way.
TEST_F(CommandLineTest, ListAndJsonThroughTheCommandLine) {
  Run("cp \"$M/a.eml\" \"$M/b.eml\" .", "--list a.eml b.eml");
  EXPECT_EQ(exitCode, 0) << err;
  std::string sizeA = std::to_string(Expected("a", "image001.png").size());
  std::string sizeB = std::to_string(Expected("b", "image001.png").size());
  std::string sizeDoc = std::to_string(Expected("a", "Letter to the board.docx").size());
  EXPECT_EQ(out, "a.eml\t1\timage001.png\timage/png\tbase64\t" + sizeA +
                     "\na.eml\t2\tLetter to the board.docx\t"
                     "application/vnd.openxmlformats-officedocument.wordprocessingml.document\tbase64\t" +
                     sizeDoc + "\nb.eml\t1\timage001 (2).png\timage/png\tbase64\t" + sizeB + "\n");
  EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"a.eml", "b.eml"}));

  Run("", "--json -d out b.eml");
  EXPECT_EQ(exitCode, 0) << err;
  EXPECT_EQ(out, "{\"input\": \"b.eml\", \"part\": 1, \"name\": \"image001.png\", \"type\": \"image/png\", "
                 "\"encoding\": \"base64\", \"size\": " +
                     sizeB + ", \"container\": null, \"action\": \"decode\", \"path\": \"" + work +
                     "out/image001.png\"}\n");
  EXPECT_TRUE(ReadFile(work + "out/image001.png") == Expected("b", "image001.png"));
}

// At a terminal: the run given a mail ends by itself (no command prompt),
// shows its status line unless told to be quiet, and --ask asks on the
// terminal, where the overwrite question's Enter keeps the file.
class TerminalRunTest : public CommandLineTest {
 protected:
  // Plays `steps` (see pty_session.py) with the program at a terminal of 80
  // columns; its standard output goes to a file.
  void Session(const std::string& prepare, const std::string& args, const std::string& steps) {
    std::string outFile = home.path() + "/stdout";
    std::string transcriptFile = home.path() + "/transcript";
    std::string command = "cd " + Quote(work) + " && M=" + Quote(mails) + " && " + prepare + " && " + InWork() +
                          "python3 " + Quote(ONDRIX_PTY_SESSION) + " 80 " + Quote(outFile) + " " +
                          Quote(transcriptFile) + " " + Quote(program) + " " + args;
    RunCommand(command, steps, &exitCode);
    transcript = ReadFile(transcriptFile);
    out = ReadFile(outFile);
  }
  std::string transcript;
};

TEST_F(TerminalRunTest, ARunGivenAMailEndsByItselfAndQuietDrawsNoStatusLine) {
  Session("cp \"$M/b.eml\" .", "b.eml", "");
  EXPECT_EQ(exitCode, 0) << transcript;
  EXPECT_EQ(out, work + "image001.png\n");
  EXPECT_FALSE(Contains(transcript, "Commands")) << transcript;
  EXPECT_TRUE(Contains(transcript, "Ondrix")) << transcript;  // the status line's title

  Session("true", "-q --overwrite b.eml", "");
  EXPECT_EQ(exitCode, 0) << transcript;
  EXPECT_EQ(out, work + "image001.png\n");
  EXPECT_EQ(transcript, "");
}

TEST_F(TerminalRunTest, AskAsksOnTheTerminalAndEnterKeepsAnExistingFile) {
  Session("cp \"$M/b.eml\" . && printf old > image001.png", "--ask b.eml",
          "wait Save As\n"
          "send \\r\n"
          "wait No\n"
          "send \\r\n"
          "wait Save As\n"
          "send kept.png\\r\n");
  EXPECT_EQ(exitCode, 0) << transcript;
  EXPECT_TRUE(ReadFile(work + "image001.png") == "old");
  EXPECT_TRUE(ReadFile(work + "kept.png") == Expected("b", "image001.png"));
  EXPECT_EQ(out, work + "kept.png\n");
}

}  // namespace
