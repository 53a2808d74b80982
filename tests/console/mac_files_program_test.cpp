// The built program on mails carrying Mac OS files: a BinHex attachment
// made by macutils' binhex, its data fork checked against macutils' hexbin,
// one whose CRC disagrees, and an AppleSingle attachment
// (tests/decoder/mac_mails.py writes the mails with Python's email).
#include <string>

#include "tests/console/console_fixture.h"

namespace {

using console_testing::Contains;
using console_testing::Quote;
using testing_support::ListDir;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::WriteFile;

// Each test builds its own mails under the scratch home, and Decode then leaves what the program
// said in out, err and exitCode for the checks.
class MacFilesProgramTest : public console_testing::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    // A skip raised in SetUp also keeps the test body from running, so a machine without the tools
    // reports no failure.
    if (std::system("command -v binhex >/dev/null && command -v hexbin >/dev/null") != 0)
      GTEST_SKIP() << "macutils (binhex, hexbin) is not installed: scripts/deps.sh lists it among the test packages";
    mails = home.path() + "/mails/";
    int status = -1;
    RunCommand("mkdir -p " + Quote(mails + "made") + " " + Quote(mails + "hexbin"), "", &status);
    ASSERT_EQ(status, 0);
    // Byte 8e is é in Mac Roman; the decoded name is expected in UTF-8, as c3 a9.
    WriteFile(mails + "made/Pr\x8esentation Q1.key", testing_support::RandomBytes(20000, 41));
    // The steps are joined by &&, so the first to fail leaves its status for the assertion below.
    // The glob takes whatever is in made/, which must therefore hold just this one file.
    RunCommand("cd " + Quote(mails + "made") + " && binhex -d * > ../file.hqx && cd ../hexbin && hexbin -d -n fork " +
                   "../file.hqx && cd .. && python3 " +
                   Quote(std::string(ONDRIX_SOURCE_DIR) + "/tests/decoder/mac_mails.py") + " . file.hqx hexbin/fork.data",
               "", &status);
    ASSERT_EQ(status, 0) << "the mails could not be made";
  }

  // Standard error goes through a file outside the work directory, which keeps it apart from the
  // paths on standard output.
  void Decode(const std::string& mail) {
    std::string errFile = home.path() + "/stderr";
    out = RunCommand(InWork() + Quote(program) + " -d OUT " + Quote(mails + mail) + " </dev/null 2>" + Quote(errFile), "",
                     &exitCode);
    err = ReadFile(errFile);
  }

  std::string mails, out, err;
};

TEST_F(MacFilesProgramTest, ABinHexAttachmentIsWrittenAsHexbinReadsIt) {
  const std::string fork = ReadFile(mails + "hexbin/fork.data");
  ASSERT_EQ(fork.size(), 20000u);
  for (const char* mail : {"binhex-7bit.eml", "binhex-base64.eml", "binhex-text.eml"}) {
    SCOPED_TRACE(mail);
    // Without this, a file left by the previous mail could satisfy the comparison for this one.
    RunCommand("rm -rf " + Quote(work + "OUT"), "");
    Decode(mail);
    EXPECT_EQ(exitCode, 0) << err;
    EXPECT_EQ(err, "");
    const std::string name = "Pr\xc3\xa9sentation Q1.key";
    EXPECT_TRUE(Contains(out, "/OUT/" + name + "\n")) << out;
    EXPECT_TRUE(ReadFile(work + "OUT/" + name) == fork);
  }
}

TEST_F(MacFilesProgramTest, ABinHexFileWhoseCrcDisagreesIsNotKept) {
  Decode("bad-crc.eml");
  EXPECT_EQ(exitCode, 1);
  EXPECT_TRUE(Contains(err, "Unable to Write Output File")) << err;
  // The exact list shows both that no partial file stays behind and that the failure does not stop
  // the mail's other file from being written.
  EXPECT_EQ(ListDir(work + "OUT"), (std::vector<std::string>{"after.bin"}));
}

TEST_F(MacFilesProgramTest, AnAppleSingleAttachmentIsItsDataFork) {
  Decode("applesingle.eml");
  EXPECT_EQ(exitCode, 0) << err;
  const std::string name = "R\xc3\xa9sum\xc3\xa9 M\xc3\xa4rz.pdf";
  // A second file, such as one for another fork, would fail this.
  EXPECT_EQ(ListDir(work + "OUT"), (std::vector<std::string>{name}));
  EXPECT_TRUE(ReadFile(work + "OUT/" + name) == ReadFile(mails + "applesingle.data"));
}

}  // namespace
