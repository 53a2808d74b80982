// Faults on the output side of both jobs: a full file system, a missing
// output directory, and an output path that is a directory. Each shows the
// job's message with the output path as caption, leaves no half-written file
// and no temporary file, keeps a file that already had the name, and leaves
// the program ready for the next job. Then what others may have put under an
// output's name (a link, another user's link in a shared directory), and a
// job ended by a signal.
#include <cerrno>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/testing.h"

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
  int reason;  // the system's, given to the message box
};

// The full disk is a file-size limit: its writes fail with EFBIG.
const OutputCase kOutputCases[] = {
    {"DecodeDiskFull", Job::kDecode, Fault::kDiskFull, "Unable to Write Output File", EFBIG},
    {"EncodeDiskFull", Job::kEncode, Fault::kDiskFull, "Can't Write Output File", EFBIG},
    {"DecodeMissingDirectory", Job::kDecode, Fault::kMissingDirectory, "Unable to Open Output File", ENOENT},
    {"EncodeMissingDirectory", Job::kEncode, Fault::kMissingDirectory, "Can't Open Output File", ENOENT},
    {"DecodeOutputIsDirectory", Job::kDecode, Fault::kOutputIsDirectory, "Unable to Open Output File", EISDIR},
    {"EncodeOutputIsDirectory", Job::kEncode, Fault::kOutputIsDirectory, "Can't Open Output File", EISDIR},
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.label; }

class OutputJobTest : public FaultTest {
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
  // `written` ends with what the job writes for `bytes` (the encoder's
  // header lines come first).
  static bool EndsWithWritten(Job job, const std::string& written, const std::string& bytes) {
    std::string expected = Written(job, bytes);
    return written.size() >= expected.size() && written.compare(written.size() - expected.size(), expected.size(), expected) == 0;
  }
  static const char* OpenFailure(Job job) {
    return job == Job::kDecode ? "Unable to Open Output File" : "Can't Open Output File";
  }
  // Runs `child` in a forked process and gives its wait status; the child
  // ends with the code `child` gives, without running this process's exit.
  static int InChild(const std::function<int()>& child) {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(child());
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    return status;
  }
};

class OutputFaultTest : public OutputJobTest, public ::testing::WithParamInterface<OutputCase> {};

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

  EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.message});
  EXPECT_EQ(BoxCaptions(), std::vector<std::string>{target});
  EXPECT_EQ(BoxReasons(), std::vector<int>{c.reason});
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
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
  EXPECT_TRUE(EndsWithWritten(c.job, ReadFile(out + "/" + goodName), good));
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
    SaveDirectoryPair(kDirModeDecoding, "", out.c_str());
    RefreshDirectoryFlags();
  });
  Drop({Path("second.txt")});
  EXPECT_EQ(Run(Path("first.txt")), 1);  // the run showed a message
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Unable to Open Output File"});
  EXPECT_EQ(BoxCaptions(), std::vector<std::string>{Path("gone") + "/a.bin"});
  EXPECT_EQ(ListDir(out), std::vector<std::string>{"b.bin"});
  EXPECT_EQ(ReadFile(out + "/b.bin"), "second");
}

// A link planted under the output's name, in a directory the attacker may
// write: the job replaces the link with its file and never writes through it,
// whatever the link names. The output directory itself may be a link.
enum class Planted { kToAFileElsewhere, kToADirectory, kDangling };

struct PlantedCase {
  const char* label;
  Job job;
  Planted planted;
};

const PlantedCase kPlantedCases[] = {
    {"DecodeLinkToAFile", Job::kDecode, Planted::kToAFileElsewhere},
    {"EncodeLinkToAFile", Job::kEncode, Planted::kToAFileElsewhere},
    {"DecodeLinkToADirectory", Job::kDecode, Planted::kToADirectory},
    {"EncodeLinkToADirectory", Job::kEncode, Planted::kToADirectory},
    {"DecodeDanglingLink", Job::kDecode, Planted::kDangling},
    {"EncodeDanglingLink", Job::kEncode, Planted::kDangling},
};

void PrintTo(const PlantedCase& c, std::ostream* os) { *os << c.label; }

class PlantedLinkTest : public OutputJobTest, public ::testing::WithParamInterface<PlantedCase> {};

TEST_P(PlantedLinkTest, TheLinkIsReplacedAndWhatItNamesIsUntouched) {
  const PlantedCase& c = GetParam();
  std::string out = Path("out"), elsewhere = Path("home");
  ASSERT_EQ(::mkdir(out.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
  ASSERT_EQ(::symlink(out.c_str(), Path("out-link").c_str()), 0);
  std::string outputName;
  std::string bytes = RandomBytes(200000, 5);
  std::string input = Input(c.job, "photo", bytes, &outputName);
  std::string pointee = elsewhere + "/" + (c.planted == Planted::kDangling ? "not-yet" : ".profile");
  if (c.planted == Planted::kToAFileElsewhere) WriteFile(pointee, "the user's own file");
  if (c.planted == Planted::kToADirectory) {
    ASSERT_EQ(::mkdir(pointee.c_str(), 0700), 0);
    WriteFile(pointee + "/inside", "kept");
  }
  ASSERT_EQ(::symlink(pointee.c_str(), (out + "/" + outputName).c_str()), 0);
  SendTo(c.job, Path("out-link"));

  RunJob(c.job, input);

  EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
  struct stat st;
  ASSERT_EQ(::lstat((out + "/" + outputName).c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_TRUE(EndsWithWritten(c.job, ReadFile(out + "/" + outputName), bytes));
  switch (c.planted) {
    case Planted::kToAFileElsewhere:
      EXPECT_EQ(ReadFile(pointee), "the user's own file");
      EXPECT_EQ(ListDir(elsewhere), std::vector<std::string>{".profile"});
      break;
    case Planted::kToADirectory:
      EXPECT_EQ(ListDir(pointee), std::vector<std::string>{"inside"});
      EXPECT_EQ(ReadFile(pointee + "/inside"), "kept");
      break;
    case Planted::kDangling:
      EXPECT_EQ(ListDir(elsewhere), std::vector<std::string>{});
      break;
  }
  EXPECT_EQ(ListDir(out), std::vector<std::string>{outputName});
  ExpectIdle();
}

INSTANTIATE_TEST_SUITE_P(Links, PlantedLinkTest, ::testing::ValuesIn(kPlantedCases),
                         [](const ::testing::TestParamInfo<PlantedCase>& info) { return info.param.label; });

// In a shared sticky directory the kernel lets no one replace another user's
// entry: the job, run by an ordinary user, cannot replace the link that
// someone else planted there, so the output is refused with the message of
// an output that cannot be opened, and the file the link names (the job's
// user's own) is left as it was.
void PrintTo(Job job, std::ostream* os) { *os << (job == Job::kDecode ? "Decode" : "Encode"); }

class StickyDirectoryTest : public OutputJobTest, public ::testing::WithParamInterface<Job> {};

TEST_P(StickyDirectoryTest, AnotherUsersLinkIsRefusedAndWhatItNamesIsUntouched) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  constexpr uid_t kJobUser = 65534, kPlanter = 12345;
  Job job = GetParam();
  ASSERT_EQ(::chmod(dir->path().c_str(), 0755), 0);
  std::string shared = Path("shared");
  ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  // The job's user's own file, in a directory of his, where a write through
  // the link would succeed.
  std::string own = Path("own"), victim = own + "/.profile";
  ASSERT_EQ(::mkdir(own.c_str(), 0755), 0);
  WriteFile(victim, "the job user's own file");
  ASSERT_EQ(::chown(own.c_str(), kJobUser, kJobUser), 0);
  ASSERT_EQ(::chown(victim.c_str(), kJobUser, kJobUser), 0);
  std::string outputName;
  std::string input = Input(job, "photo", RandomBytes(20000, 6), &outputName);
  std::string target = shared + "/" + outputName;
  ASSERT_EQ(::symlink(victim.c_str(), target.c_str()), 0);
  ASSERT_EQ(::lchown(target.c_str(), kPlanter, kPlanter), 0);
  SendTo(job, shared);

  int status = InChild([&] {
    if (::setresgid(kJobUser, kJobUser, kJobUser) != 0 || ::setresuid(kJobUser, kJobUser, kJobUser) != 0) return 2;
    RunJob(job, input);
    return BoxTexts() == std::vector<std::string>{OpenFailure(job)} && BoxCaptions() == std::vector<std::string>{target} ? 0 : 1;
  });

  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the job did not show that the output cannot be opened";
  EXPECT_EQ(ReadFile(victim), "the job user's own file");
  EXPECT_EQ(ListDir(own), std::vector<std::string>{".profile"});
  struct stat st;
  ASSERT_EQ(::lstat(target.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ListDir(shared), std::vector<std::string>{outputName});
}

INSTANTIATE_TEST_SUITE_P(Jobs, StickyDirectoryTest, ::testing::Values(Job::kDecode, Job::kEncode),
                         [](const ::testing::TestParamInfo<Job>& info) {
                           return info.param == Job::kDecode ? "Decode" : "Encode";
                         });

// A job ended by a signal in the middle of its body (a script's SIGTERM, a
// timer or user signal at its default action): the program ends by that
// signal and leaves no temporary file, named or unnamed, and the file that
// had the output's name keeps it.
struct SignalCase {
  const char* label;
  Job job;
  bool unnamed;
  int sig = SIGTERM;
};

const SignalCase kSignalCases[] = {
    {"DecodeUnnamed", Job::kDecode, true},
    {"EncodeUnnamed", Job::kEncode, true},
    {"DecodeNamed", Job::kDecode, false},
    {"EncodeNamed", Job::kEncode, false},
    {"DecodeNamedSigalrm", Job::kDecode, false, SIGALRM},
    {"DecodeNamedSigusr1", Job::kDecode, false, SIGUSR1},
    {"EncodeNamedSigusr2", Job::kEncode, false, SIGUSR2},
    {"DecodeNamedSigvtalrm", Job::kDecode, false, SIGVTALRM},
    {"EncodeNamedSigprof", Job::kEncode, false, SIGPROF},
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.label; }

class EndedBySignalTest : public OutputJobTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(EndedBySignalTest, LeavesNoTemporaryFileAndEndsByTheSignal) {
  const SignalCase& c = GetParam();
  std::string out = Path("out");
  ASSERT_EQ(::mkdir(out.c_str(), 0700), 0);
  std::string outputName;
  std::string input = Input(c.job, "big", RandomBytes(1 << 20, 7), &outputName);
  WriteFile(out + "/" + outputName, "precious");
  SendTo(c.job, out);

  int status = InChild([&] {
    platform::SetUnnamedTemporaryFilesForTests(c.unnamed);
    host->AtPoll(5, [&] {
      // A named temporary file must be there to be removed.
      if (!c.unnamed && TemporaryFiles(out).size() != 1) ::_exit(3);
      ::raise(c.sig);
    });
    RunJob(c.job, input);
    return 4;
  });

  ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  EXPECT_EQ(WTERMSIG(status), c.sig);
  EXPECT_EQ(ListDir(out), std::vector<std::string>{outputName});
  EXPECT_EQ(ReadFile(out + "/" + outputName), "precious");
}

INSTANTIATE_TEST_SUITE_P(Signals, EndedBySignalTest, ::testing::ValuesIn(kSignalCases),
                         [](const ::testing::TestParamInfo<SignalCase>& info) { return info.param.label; });

// On a file system without unnamed temporary files (a FUSE mount: bindfs
// here) the write falls back to a named one by itself, and SIGUSR1 mid-write
// removes it as SIGTERM does.
TEST_F(OutputJobTest, ANamedTemporaryFileOfAFileSystemWithoutUnnamedOnesGoesWithASignal) {
  if (!Exists("/dev/fuse")) GTEST_SKIP() << "no /dev/fuse: FUSE is not available here";
  if (std::system("command -v bindfs >/dev/null 2>&1") != 0) GTEST_SKIP() << "bindfs is not installed";
  std::string backing = Path("backing"), out = Path("mount");
  ASSERT_EQ(::mkdir(backing.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(out.c_str(), 0700), 0);
  if (std::system(("bindfs '" + backing + "' '" + out + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "bindfs cannot mount here (no FUSE permission)";
  std::string outputName;
  std::string input = Input(Job::kDecode, "big", RandomBytes(1 << 20, 7), &outputName);
  WriteFile(out + "/" + outputName, "precious");
  SendTo(Job::kDecode, out);
  int status = InChild([&] {
    host->AtPoll(5, [&] {
      // The fallback's named file must be there to be removed.
      if (TemporaryFiles(out).size() != 1) ::_exit(3);
      ::raise(SIGUSR1);
    });
    RunJob(Job::kDecode, input);
    return 4;
  });
  std::vector<std::string> left = ListDir(out);
  std::string kept = ReadFile(out + "/" + outputName);
  EXPECT_EQ(std::system(("fusermount -u '" + out + "'").c_str()), 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  EXPECT_EQ(WTERMSIG(status), SIGUSR1);
  EXPECT_EQ(left, std::vector<std::string>{outputName});
  EXPECT_EQ(kept, "precious");
}

}  // namespace
}  // namespace fault_testing
