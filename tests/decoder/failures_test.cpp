// Read errors on the input and write errors on an output: the part is never
// left under its name, an older file of that name survives, and the job
// gives up the input with a message.
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "decoder/job/decode_job.h"
#include "shell/shell_internal.h"
#include "core/helpers.h"
#include "tests/decoder/decoder_test_support.h"

namespace decoder_tests {
namespace {

using Strings = std::vector<std::string>;

// Files of this process may not grow beyond `bytes` while it lives; a write
// past it fails with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_{};
  void (*oldHandler_)(int) = nullptr;
};

// From now on every read of the decode input fails, as a failing disk's
// would: its descriptor is made to name a directory.
void BreakInput(const std::string& anyDirectory) {
  int d = open(anyDirectory.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(d, 0);
  ASSERT_GE(dup2(d, appState.decodeIn->fd), 0);
  close(d);
}

class DecodeFailureTest : public DecodeTest {
 protected:
  void ExpectGivenUp() {
    ExpectInputClosed();
    EXPECT_TRUE(IsWindow(window));  // Auto Close does not end the application
    EXPECT_FALSE(QuitPosted());
    EXPECT_EQ(host->titles.empty() ? std::string("Ondrix") : host->titles.back(), "Ondrix");
  }
};

TEST_F(DecodeFailureTest, WriteErrorLeavesNoPartAndKeepsTheOlderFile) {
  const std::string payload = testing_support::RandomBytes(200000, 9);
  std::string input = Put("LETTER.TXT", EncodedFile("big.bin", "application/octet-stream", payload) + "--b\r\n" +
                                            EncodedFile("next.bin", "application/octet-stream", "x"));
  testing_support::WriteFile(*dir / "big.bin", "older file");
  appState.autoClose = 1;
  {
    FileSizeLimit limit(64 * 1024);
    RunJob(input);
  }
  EXPECT_EQ(BoxTexts(), (Strings{"Unable to Write Output File"}));
  EXPECT_EQ(BoxCaptions(), (Strings{"big.bin"}));
  EXPECT_EQ(Read("big.bin"), "older file");
  EXPECT_EQ(Listing(), (Strings{"big.bin"}));  // no temporary file, and the rest given up
  ExpectGivenUp();
}

TEST_F(DecodeFailureTest, ReadErrorInsideABodyLeavesNoPart) {
  // The body runs past the stream's first buffer; reads fail from the first
  // message let through.
  const std::string payload = testing_support::RandomBytes(600000, 4);
  std::string input = Put("LETTER.TXT", EncodedFile("big.bin", "application/octet-stream", payload));
  testing_support::WriteFile(*dir / "big.bin", "older file");
  appState.autoClose = 1;
  std::string anyDir = dir->path();
  host->AtPoll(host->polls + 1, [anyDir] { BreakInput(anyDir); });
  host->titles.clear();
  RunJob(input);
  EXPECT_EQ(BoxTexts(), (Strings{"Unable to Read Input File"}));
  EXPECT_EQ(BoxCaptions(), (Strings{input}));
  EXPECT_EQ(BoxReasons(), std::vector<int>{EISDIR});  // the failed read's own
  EXPECT_EQ(Read("big.bin"), "older file");
  EXPECT_EQ(Listing(), (Strings{"big.bin"}));
  EXPECT_EQ(host->titles, (Strings{"decoding LETTER.TXT", "Ondrix"}));
  ExpectGivenUp();
}

TEST_F(DecodeFailureTest, ReadErrorWhileSearchingTheNextPart) {
  // Between the two attachments lies more text than the stream's buffer.
  std::string filler;
  while (filler.size() < 400000) filler += "Text of the letter between its two attachments, line after line.\r\n";
  std::string input = Put("LETTER.TXT", EncodedFile("a.bin", "application/octet-stream", "first") + "--b\r\n" +
                                            filler + EncodedFile("b.bin", "application/octet-stream", "second"));
  CopyWhole(appState.currentFile, input.c_str(), kPathSize);
  DecodeInputStep();
  ASSERT_EQ(appState.inputOpen, 1);
  EXPECT_EQ(Read("a.bin"), "first");
  BreakInput(dir->path());
  DecodeInputStep();
  EXPECT_EQ(BoxTexts(), (Strings{"Unable to Read Input File"}));
  EXPECT_EQ(BoxCaptions(), (Strings{input}));
  EXPECT_EQ(BoxReasons(), std::vector<int>{EISDIR});
  EXPECT_EQ(Listing(), (Strings{"a.bin"}));
  ExpectGivenUp();
}

}  // namespace
}  // namespace decoder_tests
