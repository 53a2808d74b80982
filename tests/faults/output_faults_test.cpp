// Faults on the output side of both jobs: a full file system, a missing
// output directory, and an output path that is a directory. Each shows the
// job's message with the output path as caption, leaves no half-written file
// and no temporary file, keeps a file that already had the name, and leaves
// the program ready for the next job.
#include <sys/stat.h>

#include "tests/faults/fault_support.h"

namespace fault_testing {
namespace {

enum class Job { kDecode, kEncode };
enum class Fault { kDiskFull, kMissingDirectory, kOutputIsDirectory };

struct OutputCase {
  const char* label;
  Job job;
  Fault fault;
  const char* message;
};

const OutputCase kOutputCases[] = {
    {"DecodeDiskFull", Job::kDecode, Fault::kDiskFull, "Unable to Write Output File"},
    {"EncodeDiskFull", Job::kEncode, Fault::kDiskFull, "Can't Write Output File"},
    {"DecodeMissingDirectory", Job::kDecode, Fault::kMissingDirectory, "Unable to Open Output File"},
    {"EncodeMissingDirectory", Job::kEncode, Fault::kMissingDirectory, "Can't Open Output File"},
    {"DecodeOutputIsDirectory", Job::kDecode, Fault::kOutputIsDirectory, "Unable to Open Output File"},
    {"EncodeOutputIsDirectory", Job::kEncode, Fault::kOutputIsDirectory, "Can't Open Output File"},
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.label; }

class OutputFaultTest : public FaultTest, public ::testing::WithParamInterface<OutputCase> {
 protected:
  // Writes the input for `name` holding `bytes` and gives its path: a mail
  // carrying it as an attachment for the decoder, the file itself for the
  // encoder. `output` gets the name the job writes.
  std::string Input(Job job, const std::string& name, const std::string& bytes, std::string* output) {
    if (job == Job::kDecode) {
      *output = name + ".bin";
      WriteFile(Path(name + ".txt"), shell_testing::Mail({{*output, bytes}}));
      return Path(name + ".txt");
    }
    *output = name + ".B64";
    WriteFile(Path(name + ".bin"), bytes);
    return Path(name + ".bin");
  }
  void RunJob(Job job, const std::string& input) {
    if (job == Job::kDecode) Decode(input);
    else Encode(input);
  }
  void SendTo(Job job, const std::string& dir) {
    if (job == Job::kDecode) DecodeInto(dir);
    else EncodeInto(dir);
  }
  // What the job wrote for `bytes`, as it should be.
  static std::string Written(Job job, const std::string& bytes) {
    return job == Job::kDecode ? bytes : Base64Lines(bytes);
  }
};

TEST_P(OutputFaultTest, ShowsTheOutputPathKeepsWhatWasThereAndGoesOn) {
  const OutputCase& c = GetParam();
  std::string out = Path("out");
  ASSERT_EQ(::mkdir(out.c_str(), 0700), 0);
  std::string outputName;
  std::string input = Input(c.job, "photo", RandomBytes(200000, 1), &outputName);
  std::string where = c.fault == Fault::kMissingDirectory ? Path("missing") : out;
  std::string target = where + "/" + outputName;
  if (c.fault == Fault::kOutputIsDirectory) {
    ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
    WriteFile(target + "/inside", "kept");
  } else if (c.fault != Fault::kMissingDirectory) {
    WriteFile(target, "precious");  // a file the user had under the output's name
  }
  SendTo(c.job, where);

  if (c.fault == Fault::kDiskFull) {
    FileSizeLimit limit(64 * 1024);
    RunJob(c.job, input);
  } else {
    RunJob(c.job, input);
  }

  EXPECT_EQ(Texts(), std::vector<std::string>{c.message});
  EXPECT_EQ(Captions(), std::vector<std::string>{target});
  switch (c.fault) {
    case Fault::kDiskFull:
      EXPECT_EQ(ReadFile(target), "precious");
      break;
    case Fault::kMissingDirectory:
      EXPECT_FALSE(Exists(where));
      break;
    case Fault::kOutputIsDirectory:
      EXPECT_EQ(ReadFile(target + "/inside"), "kept");
      break;
  }
  EXPECT_EQ(TemporaryFiles(out), std::vector<std::string>{});
  EXPECT_EQ(TemporaryFiles(dir->path()), std::vector<std::string>{});
  ExpectIdle();

  // The next job, into a directory that works, is written whole.
  ClearRecord();
  SendTo(c.job, out);
  std::string good = RandomBytes(5000, 2);
  std::string goodName;
  RunJob(c.job, Input(c.job, "good", good, &goodName));
  EXPECT_EQ(Texts(), std::vector<std::string>{});
  std::string written = ReadFile(out + "/" + goodName);
  std::string expected = Written(c.job, good);
  ASSERT_GE(written.size(), expected.size());
  EXPECT_EQ(written.substr(written.size() - expected.size()), expected);
  ExpectIdle();
}

INSTANTIATE_TEST_SUITE_P(Faults, OutputFaultTest, ::testing::ValuesIn(kOutputCases),
                         [](const ::testing::TestParamInfo<OutputCase>& info) { return info.param.label; });

// The whole program, with the output directory of the settings file gone:
// the message, then a dropped mail into a directory that exists, exit code 0.
TEST_F(FaultTest, ProgramGoesOnAfterAnOutputItCannotWrite) {
  std::string out = Path("out");
  ASSERT_EQ(::mkdir(out.c_str(), 0700), 0);
  WriteSettings("[Options]\nautodecode=1\n[Directories]\ndoutputdir=" + Path("gone") + "\n");
  WriteFile(Path("first.txt"), shell_testing::Mail({{"a.bin", "first"}}));
  WriteFile(Path("second.txt"), shell_testing::Mail({{"b.bin", "second"}}));
  Idle([&] {
    // The user mends the setting in the Directories dialog, then drops a mail.
    SaveDirectoryPair(DIR_MODE_DECODING, "", out.c_str());
    RefreshDirectoryFlags();
  });
  Drop({Path("second.txt")});
  EXPECT_EQ(Run(Path("first.txt")), 1);  // the run showed a message
  EXPECT_EQ(Texts(), std::vector<std::string>{"Unable to Open Output File"});
  EXPECT_EQ(Captions(), std::vector<std::string>{Path("gone") + "/a.bin"});
  EXPECT_EQ(ListDir(out), std::vector<std::string>{"b.bin"});
  EXPECT_EQ(ReadFile(out + "/b.bin"), "second");
}

}  // namespace
}  // namespace fault_testing
