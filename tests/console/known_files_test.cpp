// Files that are no mail and are decoded all the same, by their extension or
// by what their first bytes hold, through the real program
// (`ondrix -d OUT FILE </dev/null`); and the files alike in form that stay
// files to encode. The inputs and the files they carry are written by
// known_files.py.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/console/console_fixture.h"

namespace {

using console_testing::Quote;
using testing_support::ListDir;
using testing_support::ReadFile;
using testing_support::RunCommand;

class KnownFilesTest : public console_testing::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    const std::filesystem::path here = std::filesystem::path(__FILE__).parent_path();
    const std::string script = (here / "known_files.py").string();
    const std::string winmail = (here / ".." / "decoder" / "fixtures" / "make_winmail.py").string();
    int made = -1;
    std::string said = RunCommand("python3 " + Quote(script) + " " + Quote(work) + " " + Quote(winmail) + " 2>&1", "",
                                  &made);
    ASSERT_EQ(made, 0) << said;
  }
  // Runs the program on `input` in the work directory, every output into
  // out/; its standard error.
  std::string Run(const std::string& input) {
    std::filesystem::remove_all(work + "out");
    return RunCommand(InWork() + Quote(program) + " -d out " + Quote(input) + " </dev/null 2>&1 >/dev/null", "",
                      &exitCode);
  }
  std::vector<std::string> Written() { return ListDir(work + "out"); }
};

TEST_F(KnownFilesTest, EncodedFilesAreDecodedByTheirExtensionOrTheirContent) {
  const struct {
    const char* input;
    std::vector<std::string> files;  // the files it carries, as known_files.py wrote them
  } cases[] = {
      {"photo.uue", {"photo.bin"}},            // by the extension
      {"picture.yenc", {"picture.raw"}},       // by the extension
      {"notes.dat", {"ledger.csv"}},           // by a uuencode begin line in a letter
      {"x.bin", {"Quarterly report 2026.pdf", "\xc3\x9c" "berweisung M\xc3\xa4rz.txt"}},  // a winmail.dat renamed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    std::string err = Run(c.input);
    EXPECT_EQ(exitCode, 0) << err;
    EXPECT_EQ(Written(), c.files) << err;
    // The TNEF reader's files are checked against tnef in its own tests.
    for (const std::string& file : c.files) {
      if (testing_support::Exists(work + "expected/" + file)) {
        EXPECT_EQ(ReadFile(work + "out/" + file), ReadFile(work + "expected/" + file)) << file;
      }
    }
  }
}

// A compound file is an Outlook message only when its directory names the
// message's property stream: a document (.doc, .xls) is encoded as any file,
// and a message is not, whatever the name of either.
TEST_F(KnownFilesTest, ACompoundFileIsDecodedOnlyWhenItIsAMessage) {
  std::string err = Run("report.doc");
  EXPECT_EQ(exitCode, 0) << err;
  EXPECT_EQ(Written(), (std::vector<std::string>{"report.B64"})) << err;
  // What a message holds is the message reader's to say; here only that it
  // is read as one, not encoded.
  err = Run("message.bin");
  EXPECT_FALSE(testing_support::Exists(work + "out/message.B64")) << err;
}

// An mbox whose first mail was cut inside its Base64 attachment and followed
// at once by the next mail's "From " line: the cut attachment is written as
// far as it goes, as one cut by the input's end, and the next mail is
// decoded whole; a line of prose beginning "From " inside its text
// attachment stays the attachment's.
TEST_F(KnownFilesTest, AMailCutShortInAnMboxEndsAtTheNextMailsFromLine) {
  std::string err = Run("cut.mbox");
  EXPECT_EQ(exitCode, 0) << err;
  const std::vector<std::string> files = {"big.bin", "minutes.txt", "small.bin"};
  EXPECT_EQ(Written(), files) << err;
  for (const std::string& file : files)
    EXPECT_EQ(ReadFile(work + "out/" + file), ReadFile(work + "expected/" + file)) << file;
}

}  // namespace
