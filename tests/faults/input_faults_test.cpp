// Faults on the input side: a file that shrinks or vanishes while a job reads
// it, and an input that is a directory or a FIFO.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "tests/faults/fault_support.h"
#include "tests/support/pipe_feeder.h"

namespace fault_testing {
namespace {

enum class Job { kDecode, kEncode };

struct ChangeCase {
  const char* label;
  Job job;
  bool shrink;  // truncated to less than it had; otherwise removed
};

const ChangeCase kChangeCases[] = {
    {"DecodeShrinks", Job::kDecode, true},
    {"EncodeShrinks", Job::kEncode, true},
    {"DecodeVanishes", Job::kDecode, false},
    {"EncodeVanishes", Job::kEncode, false},
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.label; }

class InputChangeTest : public FaultTest, public ::testing::WithParamInterface<ChangeCase> {};

// The input is larger than a stream's buffer, so the job reads the file again
// after the change, which happens a few hundred units into the job.
TEST_P(InputChangeTest, ShrinkingIsAReadErrorAndARemovedFileIsStillReadWhole) {
  const ChangeCase& c = GetParam();
  std::string out = Path("out");
  ASSERT_EQ(::mkdir(out.c_str(), 0700), 0);
  std::string bytes = RandomBytes(1 << 20, 3);
  std::string input, target;
  if (c.job == Job::kDecode) {
    input = Path("big.txt");
    WriteFile(input, shell_testing::Mail({{"big.bin", bytes}}));
    target = out + "/big.bin";
    DecodeInto(out);
  } else {
    input = Path("big.bin");
    WriteFile(input, bytes);
    target = out + "/big.B64";
    EncodeInto(out);
  }
  WriteFile(target, "precious");
  host->AtPoll(5, [&] {
    if (c.shrink) ASSERT_EQ(::truncate(input.c_str(), 300000), 0);
    else ASSERT_EQ(::unlink(input.c_str()), 0);
  });

  if (c.job == Job::kDecode) Decode(input);
  else Encode(input);

  ASSERT_GT(host->polls, 5u);
  if (c.shrink) {
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.job == Job::kDecode ? "Unable to Read Input File"
                                                                      : "Can't Read Input File"});
    EXPECT_EQ(BoxCaptions(), std::vector<std::string>{input});
    EXPECT_EQ(BoxReasons(), std::vector<int>{0});  // every read succeeded: the file ended early
    EXPECT_TRUE(ReadFile(target) == "precious");
  } else {
    // An open file stays readable to its end after its name is gone.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    std::string written = ReadFile(target);
    if (c.job == Job::kDecode) {
      EXPECT_TRUE(written == bytes) << written.size();
    } else {
      std::string body = Base64Lines(bytes);
      EXPECT_TRUE(written.size() > body.size() && written.substr(written.size() - body.size()) == body);
    }
  }
  EXPECT_EQ(TemporaryFiles(out), std::vector<std::string>{});
  ExpectIdle();

  // A new job on a file that stays put is written whole.
  ClearRecord();
  std::string good = RandomBytes(4000, 4);
  if (c.job == Job::kDecode) {
    WriteFile(Path("good.txt"), shell_testing::Mail({{"good.bin", good}}));
    Decode(Path("good.txt"));
    EXPECT_EQ(ReadFile(out + "/good.bin"), good);
  } else {
    WriteFile(Path("good.bin"), good);
    EXPECT_TRUE(Encode(Path("good.bin")));
    EXPECT_TRUE(Exists(out + "/good.B64"));
  }
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Faults, InputChangeTest, ::testing::ValuesIn(kChangeCases),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) { return info.param.label; });

// Inputs that are not files: the program is started on an empty directory
// (decoded as a folder with nothing to decode) or a FIFO is dropped on its
// window (one named .txt is a mail, any other is encoded; not named on the
// command line, it is not opened, as its writer would keep the job
// waiting). The job's message shows with the path as caption, nothing is
// written, nothing blocks, and a mail dropped afterwards is decoded. The
// exit code is 1.
struct NotAFileCase {
  const char* label;
  const char* name;
  bool fifo;  // otherwise a directory
  const char* message;
};

const NotAFileCase kNotAFileCases[] = {
    {"EmptyFolderNamedLikeAMail", "letters.txt", false, "No Data to Decode"},
    {"DecodeFifo", "pipe.txt", true, "Unable to Open Input File"},
    {"EmptyFolder", "folder.bin", false, "No Data to Decode"},
    {"EncodeFifo", "pipe.bin", true, "Can't Open Input File"},
};

void PrintTo(const NotAFileCase& c, std::ostream* os) { *os << c.label; }

class NotAFileTest : public FaultTest, public ::testing::WithParamInterface<NotAFileCase> {};

TEST_P(NotAFileTest, IsRefusedWithItsPathAndTheProgramGoesOn) {
  const NotAFileCase& c = GetParam();
  std::string input = Path(c.name);
  if (c.fifo) ASSERT_EQ(::mkfifo(input.c_str(), 0600), 0);
  else ASSERT_EQ(::mkdir(input.c_str(), 0700), 0);
  // A writer that waits for the FIFO's reader, which never comes.
  std::unique_ptr<testing_support::PipeFeeder> writer;
  if (c.fifo)
    writer = std::make_unique<testing_support::PipeFeeder>(input, shell_testing::Mail({{"never.bin", "not read"}}));
  WriteSettings("[Options]\nautodecode=1\n");
  WriteFile(Path("mail.txt"), shell_testing::Mail({{"after.bin", "dropped afterwards"}}));
  if (c.fifo) Drop({input});
  Drop({Path("mail.txt")});

  EXPECT_EQ(Run(c.fifo ? "" : input), 1);  // the run showed a message

  EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.message});
  EXPECT_EQ(BoxCaptions(), std::vector<std::string>{input});
  EXPECT_EQ(BoxReasons(), std::vector<int>{0});  // refusals of the job's own
  EXPECT_EQ(ReadFile(Path("after.bin")), "dropped afterwards");
  std::vector<std::string> names{"after.bin", c.name, "mail.txt"};
  std::sort(names.begin(), names.end());
  EXPECT_EQ(ListDir(dir->path()), names);
  if (c.fifo) {
    EXPECT_FALSE(writer->Done());
  } else {
    EXPECT_EQ(ListDir(input), std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, NotAFileTest, ::testing::ValuesIn(kNotAFileCases),
                         [](const ::testing::TestParamInfo<NotAFileCase>& info) { return info.param.label; });

}  // namespace
}  // namespace fault_testing
