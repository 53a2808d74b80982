// The built program given a mail on standard input or through a FIFO, as a
// shell gives one: piped or redirected, as `-` or as /dev/stdin, or a FIFO
// named on the command line. Every attachment of a large mail from Python's
// email package comes out byte for byte in the current directory, the
// nameless one named after "stdin" (or the FIFO), nothing is written into
// /dev, the temporary directory is left as it was, and a file on standard
// input is never replaced.
#include <sys/stat.h>

#include <filesystem>

#include "tests/console/console_fixture.h"

namespace {

using console_testing::Contains;
using console_testing::Quote;
using testing_support::Exists;
using testing_support::ListDir;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::WriteFile;

const std::string kScript = std::string(ONDRIX_SOURCE_DIR) + "/tests/support/piped_mail.py";

class PipedInputTest : public console_testing::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(::mkdir((home.path() + "/.config").c_str(), 0700), 0);
    WriteFile(home.path() + "/.config/ondrix.ini", "[Options]\nautodecode=1\nautoclose=1\n");
    temporary = home.path() + "/tmp";
    ASSERT_EQ(::mkdir(temporary.c_str(), 0700), 0);
  }
  // Writes a mail of Python's email package (with a part of `big` bytes, and
  // one named `name` when not empty) at `path`.
  static void MakeMail(const std::string& path, std::size_t big, const std::string& name = "") {
    int rc = -1;
    RunCommand("python3 " + Quote(kScript) + " make " + Quote(path) + " " + std::to_string(big) + " " + Quote(name),
               "", &rc);
    ASSERT_EQ(rc, 0) << "python3 cannot write the mail";
  }
  // Runs `shell` (a shell command line in which `ondrix` is the program) in
  // the work directory, with the temporary directory of the test's own.
  void RunShell(const std::string& shell) {
    std::string errFile = home.path() + "/stderr";
    std::string command = InWork() + "TMPDIR=" + Quote(temporary) + " ondrix=" + Quote(program) + " sh -c " +
                          Quote(shell) + " 2>" + Quote(errFile);
    out = RunCommand(command, "", &exitCode);
    err = ReadFile(errFile);
  }
  // What Python's email says of the work directory's files against `mail`'s
  // attachments (the nameless one after `base`): "" when they agree.
  std::string Oracle(const std::string& mail, const std::string& base) {
    int rc = -1;
    std::string said = RunCommand(
        "python3 " + Quote(kScript) + " check " + Quote(mail) + " " + Quote(work) + " " + Quote(base), "", &rc);
    return rc == 0 ? "" : said + "(exit " + std::to_string(rc) + ")";
  }

  std::string temporary;
  std::string out, err;
};

struct PipedCase {
  const char* label;
  const char* shell;  // MAIL is the mail's path, FIFO a FIFO's
  const char* base;   // the nameless part's name
};

const PipedCase kPipedCases[] = {
    {"PipedAsDash", "cat \"$MAIL\" | \"$ondrix\" -", "stdin"},
    {"RedirectedAsDash", "\"$ondrix\" - < \"$MAIL\"", "stdin"},
    {"PipedAsDevStdin", "cat \"$MAIL\" | \"$ondrix\" /dev/stdin", "stdin"},
    {"RedirectedAsDevStdin", "\"$ondrix\" /dev/stdin < \"$MAIL\"", "stdin"},
    {"Fifo", "cat \"$MAIL\" > \"$FIFO\" & \"$ondrix\" \"$FIFO\"", "letter"},
};

void PrintTo(const PipedCase& c, std::ostream* os) { *os << c.label; }

class PipedKindTest : public PipedInputTest, public ::testing::WithParamInterface<PipedCase> {};

TEST_P(PipedKindTest, DecodesALargeMailByteForByteIntoTheCurrentDirectory) {
  const PipedCase& c = GetParam();
  const std::string mail = home.path() + "/mail";
  MakeMail(mail, 8 << 20);
  const std::string fifo = home.path() + "/fifo/letter";
  ASSERT_EQ(::mkdir((home.path() + "/fifo").c_str(), 0700), 0);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  RunShell("MAIL=" + Quote(mail) + " FIFO=" + Quote(fifo) + "; " + c.shell);
  EXPECT_EQ(exitCode, 0) << err;
  EXPECT_EQ(Oracle(mail, c.base), "");
  std::vector<std::string> names{"big.bin", "notes.txt", "report.pdf", std::string(c.base) + ".jpg"};
  std::sort(names.begin(), names.end());
  EXPECT_EQ(ListDir(work), names);
  std::string listed;
  for (const char* name : {"report.pdf", "notes.txt", "", "big.bin"})
    listed += work + (name[0] != 0 ? name : std::string(c.base) + ".jpg") + "\n";
  EXPECT_EQ(out, listed);
  EXPECT_EQ(ListDir(temporary), std::vector<std::string>{});
  EXPECT_EQ(ListDir(home.path() + "/fifo"), std::vector<std::string>{"letter"});
  for (const char* beside : {"/dev/stdin.jpg", "/dev/-.jpg"}) {
    EXPECT_FALSE(Exists(beside)) << beside;
    std::filesystem::remove(beside);
  }
}

INSTANTIATE_TEST_SUITE_P(Program, PipedKindTest, ::testing::ValuesIn(kPipedCases),
                         [](const ::testing::TestParamInfo<PipedCase>& info) { return info.param.label; });

// `ondrix - < mail.eml` where the mail carries a file named mail.eml: the
// mail being read is never replaced. A run that keeps existing files gives
// the part the next free name; with --overwrite the output is refused.
TEST_F(PipedInputTest, TheFileOnStandardInputIsNeverReplaced) {
  MakeMail(work + "mail.eml", 0, "mail.eml");
  const std::string before = ReadFile(work + "mail.eml");
  for (const char* shell : {"\"$ondrix\" - < mail.eml", "\"$ondrix\" /dev/stdin < mail.eml"}) {
    SCOPED_TRACE(shell);
    RunShell(std::string(shell) + " --overwrite");
    EXPECT_EQ(exitCode, 1);
    EXPECT_TRUE(Contains(err, "Unable to Overwrite Input File")) << err;
    EXPECT_EQ(ReadFile(work + "mail.eml"), before);
    EXPECT_EQ(ListDir(work), std::vector<std::string>{"mail.eml"});

    RunShell(shell);
    EXPECT_EQ(exitCode, 0) << err;
    EXPECT_EQ(ReadFile(work + "mail.eml"), before);
    EXPECT_TRUE(Exists(work + "mail (2).eml"));
    for (const std::string& name : ListDir(work))
      if (name != "mail.eml") std::filesystem::remove(work + name);
  }
}

}  // namespace
