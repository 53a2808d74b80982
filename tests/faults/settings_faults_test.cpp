// Settings files the program meets in the field, at the program's level:
// a file read in work proportional to its size, one that is a link, two
// instances changing it at once, a full disk, a file that cannot be written,
// and what may stand at the lock's name. The program starts on what it can
// read; a toggle that cannot be written keeps the option's value and says
// so, and jobs run as usual. Nothing written may lose a byte of what the file
// held. (What the profile routines read from garbage and lines of megabytes,
// and keep of them, is tested beside them, in tests/platform.)
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/faults/fault_support.h"

namespace fault_testing {
namespace {

constexpr std::size_t kTenMegabytes = 10u << 20;

using testing_support::JunkSettingsLines;

// Runs the program: Auto Decode chosen from the menu, then a mail dropped
// whose one attachment "a.bin" holds `bytes`. True when the menu then showed
// Auto Decode checked.
bool ToggleAutoDecodeAndDropAMail(FaultTest& t, const std::string& bytes, int exitCode = 0) {
  WriteFile(t.Path("mail.txt"), shell_testing::Mail({{"a.bin", bytes}}));
  bool checked = false;
  t.Command(IDM_AUTODECODE);
  t.Idle([&] { checked = FaultTest::Checked(IDM_AUTODECODE); });
  t.Drop({t.Path("mail.txt")});
  EXPECT_EQ(t.Run(), exitCode);
  return checked;
}

TEST_F(FaultTest, ReadingTheSettingsTakesWorkInProportionToTheFile) {
  auto readWork = [&](std::size_t size) {
    WriteSettings(JunkSettingsLines(size) + "[Options]\nautoclose=2\n");
    unsigned long long before = BytesRead();
    LoadSettings();
    EXPECT_EQ(appState.autoClose, 2);
    return BytesRead() - before;
  };
  unsigned long long small = readWork(kTenMegabytes / 10);
  unsigned long long large = readWork(kTenMegabytes);
  EXPECT_GT(large, 8 * small);
  EXPECT_LT(large, 12 * small);
}

// People keep their settings in a folder of their own and link them in: a
// change replaces the file the link names, the link stays, and the file keeps
// the mode its owner gave it.
TEST_F(FaultTest, ASettingsFileThatIsALinkStaysALinkAndKeepsItsMode) {
  std::string mine = Path("dotfiles"), file = mine + "/ondrix.ini";
  ASSERT_EQ(::mkdir(mine.c_str(), 0700), 0);
  WriteFile(file, "[Options]\nautoclose=0\n");
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  ASSERT_EQ(::symlink(file.c_str(), SettingsPath().c_str()), 0);
  LoadSettings();
  ToggleOption(OptionId::kAutoClose);

  struct stat st;
  ASSERT_EQ(::lstat(SettingsPath().c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFile(file), "[Options]\nautoclose=1\n");
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(ListDir(mine), std::vector<std::string>{"ondrix.ini"});
}

// Two instances change the settings at the same moment, fifty times over:
// each change is made on what the other wrote, and none is lost.
TEST_F(FaultTest, ConcurrentChangesOfTwoInstancesLoseNothing) {
  WriteSettings("[Options]\nautoclose=0\n");
  constexpr int kPairs = 50;
  auto key = [](int pair, int instance) { return std::string(instance == 0 ? "a" : "b") + std::to_string(pair); };
  for (int pair = 0; pair < kPairs; ++pair) {
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    pid_t instances[2];
    for (int i = 0; i < 2; ++i) {
      instances[i] = ::fork();
      if (instances[i] == 0) {
        ::close(start[1]);
        char c;
        while (::read(start[0], &c, 1) < 0) {  // the end of the pipe starts both at once
        }
        ::_exit(WritePrivateProfileString("Pairs", key(pair, i).c_str(), "1", kSettingsFile) ? 0 : 1);
      }
    }
    ::close(start[0]);
    ::close(start[1]);
    for (pid_t pid : instances) {
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
  }
  int lost = 0;
  for (int pair = 0; pair < kPairs; ++pair)
    for (int i = 0; i < 2; ++i) lost += GetPrivateProfileInt("Pairs", key(pair, i).c_str(), 0, kSettingsFile) == 1 ? 0 : 1;
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(GetPrivateProfileInt("Options", "autoclose", 9, kSettingsFile), 0u);
  EXPECT_EQ(TemporaryFiles(config->path()), std::vector<std::string>{});
}

// A settings file that cannot be rewritten for want of room stays as it was,
// with no temporary file beside it, and the option keeps its value, said by
// a message.
TEST_F(FaultTest, FullDiskLeavesTheSettingsFileAsItWas) {
  std::string text = JunkSettingsLines(100000) + "[Options]\nautoclose=0\n";
  WriteSettings(text);
  LoadSettings();
  {
    FileSizeLimit limit(4096);
    ToggleOption(OptionId::kAutoClose);
  }
  EXPECT_EQ(appState.autoClose, 0);
  ASSERT_EQ(host->messageBoxes.size(), 1u);
  EXPECT_EQ(host->messageBoxes[0].text, "Unable to Write Settings File");
  EXPECT_TRUE(Settings() == text);
  EXPECT_EQ(ListDir(config->path()), (std::vector<std::string>{"ondrix.ini", "ondrix.ini.lock"}));
}

// As root, permissions do not stop a write, so the file is made unwritable
// by what stands at its path.
enum class Obstacle { kIniIsDirectory, kConfigUnderAFile, kIniIsFifo };

struct UnwritableCase {
  const char* label;
  Obstacle obstacle;
  // The reason the message is given: the kernel's for a path through a
  // file or a directory read as the file; none for a FIFO, which the
  // settings refuse themselves.
  int reason;
};

const UnwritableCase kUnwritableCases[] = {
    {"IniIsDirectory", Obstacle::kIniIsDirectory, EISDIR},
    {"ConfigUnderAFile", Obstacle::kConfigUnderAFile, ENOTDIR},
    {"IniIsFifo", Obstacle::kIniIsFifo, 0},
};

void PrintTo(const UnwritableCase& c, std::ostream* os) { *os << c.label; }

class UnwritableSettingsTest : public FaultTest, public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritableSettingsTest, TogglesSaySoKeepTheirValueAndJobsRun) {
  std::string blocker;
  switch (GetParam().obstacle) {
    case Obstacle::kIniIsDirectory:
      blocker = SettingsPath();
      ASSERT_EQ(::mkdir(blocker.c_str(), 0700), 0);
      break;
    case Obstacle::kConfigUnderAFile:
      blocker = *config / "plain-file";
      WriteFile(blocker, "not a directory");
      ::setenv("XDG_CONFIG_HOME", (blocker + "/ondrix").c_str(), 1);
      break;
    case Obstacle::kIniIsFifo:
      blocker = SettingsPath();
      ASSERT_EQ(::mkfifo(blocker.c_str(), 0600), 0);
      break;
  }

  host->AnswerFileDialog(Path("a.bin"));
  EXPECT_FALSE(ToggleAutoDecodeAndDropAMail(*this, "decoded", 1));
  ASSERT_EQ(host->messageBoxes.size(), 1u);
  EXPECT_EQ(host->messageBoxes[0].text, "Unable to Write Settings File");
  EXPECT_EQ(host->messageBoxes[0].caption, platform::ProfilePath(kSettingsFile));
  EXPECT_EQ(host->messageBoxes[0].reason, GetParam().reason);
  EXPECT_EQ(host->fileDialogs.size(), 1u);  // Auto Decode stayed off
  EXPECT_EQ(ReadFile(Path("a.bin")), "decoded");
  struct stat st;
  ASSERT_EQ(::lstat(blocker.c_str(), &st), 0);
  switch (GetParam().obstacle) {
    case Obstacle::kIniIsDirectory:
      EXPECT_TRUE(S_ISDIR(st.st_mode));
      EXPECT_EQ(ListDir(blocker), std::vector<std::string>{});
      break;
    case Obstacle::kConfigUnderAFile:
      EXPECT_EQ(ReadFile(blocker), "not a directory");
      break;
    case Obstacle::kIniIsFifo:
      EXPECT_TRUE(S_ISFIFO(st.st_mode));
      break;
  }
  EXPECT_EQ(TemporaryFiles(config->path()), std::vector<std::string>{});
  std::vector<std::string> names = ListDir(config->path());
  std::erase(names, "ondrix.ini.lock");  // the lock on changes, taken before the obstacle was met
  EXPECT_EQ(names.size(), 1u);           // the obstacle alone
}

INSTANTIATE_TEST_SUITE_P(Faults, UnwritableSettingsTest, ::testing::ValuesIn(kUnwritableCases),
                         [](const ::testing::TestParamInfo<UnwritableCase>& info) { return info.param.label; });

// What stands at the lock's name: a link is never followed and nothing is
// created where it points, the change going ahead without the lock, as it
// does once a lock held by another process has been waited for long
// enough; a directory there, or a directory that cannot be written, stops
// the change, said by a message.
enum class LockObstacle { kDanglingLink, kLinkToAFile, kDirectory, kHeldByAnother, kReadOnlyDirectory };

struct LockCase {
  const char* label;
  LockObstacle obstacle;
  bool changed;
  const char* onStderr;  // part of what standard error says; "" for nothing
};

const LockCase kLockCases[] = {
    {"DanglingLink", LockObstacle::kDanglingLink, true, "the settings lock is a link, not followed"},
    {"LinkToAFile", LockObstacle::kLinkToAFile, true, "the settings lock is a link, not followed"},
    {"Directory", LockObstacle::kDirectory, false, ""},
    {"HeldByAnother", LockObstacle::kHeldByAnother, true, "the settings lock is held by another process"},
    {"ReadOnlyDirectory", LockObstacle::kReadOnlyDirectory, false, ""},
};

void PrintTo(const LockCase& c, std::ostream* os) { *os << c.label; }

class SettingsLockTest : public FaultTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(SettingsLockTest, ALockThatCannotBeHadNeverStopsOrMisleads) {
  const LockCase& c = GetParam();
  testing_support::ScratchDir elsewhere;
  std::string lock = SettingsPath() + ".lock", target = elsewhere / "target";
  WriteSettings("[Options]\nautoclose=0\n");
  LoadSettings();
  int held[2] = {-1, -1}, release[2] = {-1, -1};
  pid_t child = -1;
  switch (c.obstacle) {
    case LockObstacle::kDanglingLink:
      ASSERT_EQ(::symlink(target.c_str(), lock.c_str()), 0);
      break;
    case LockObstacle::kLinkToAFile:
      WriteFile(target, "someone's file");
      ASSERT_EQ(::symlink(target.c_str(), lock.c_str()), 0);
      break;
    case LockObstacle::kDirectory:
      ASSERT_EQ(::mkdir(lock.c_str(), 0700), 0);
      break;
    case LockObstacle::kHeldByAnother: {
      // Another process takes the lock and keeps it until this one says.
      ASSERT_EQ(::pipe(held), 0);
      ASSERT_EQ(::pipe(release), 0);
      int fd = ::open(lock.c_str(), O_RDWR | O_CREAT, 0600);
      ASSERT_GE(fd, 0);
      child = ::fork();
      if (child == 0) {
        ::flock(fd, LOCK_EX);
        char byte;
        ::_exit(::write(held[1], "x", 1) == 1 && ::read(release[0], &byte, 1) == 1 ? 0 : 1);
      }
      ::close(fd);
      char byte;
      ASSERT_EQ(::read(held[0], &byte, 1), 1);  // held now
      break;
    }
    case LockObstacle::kReadOnlyDirectory:
      if (::geteuid() == 0) GTEST_SKIP() << "root writes into a read-only directory";
      ASSERT_EQ(::chmod(config->path().c_str(), 0500), 0);
      break;
  }
  // Standard error into a file while the option is toggled.
  std::string errPath = elsewhere / "stderr";
  std::fflush(stderr);
  int savedErr = ::dup(2), errFd = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(errFd, 2);
  ToggleOption(OptionId::kAutoClose);
  std::fflush(stderr);
  ::dup2(savedErr, 2);
  ::close(savedErr);
  ::close(errFd);
  if (child > 0) {
    EXPECT_EQ(::write(release[1], "x", 1), 1);
    ::waitpid(child, nullptr, 0);
    for (int fd : {held[0], held[1], release[0], release[1]}) ::close(fd);
  }
  ::chmod(config->path().c_str(), 0700);

  std::string err = ReadFile(errPath);
  if (c.onStderr[0] != 0) {
    EXPECT_NE(err.find(c.onStderr), std::string::npos) << err;
  } else {
    EXPECT_EQ(err, "");
  }
  EXPECT_EQ(appState.autoClose, c.changed ? 1 : 0);
  EXPECT_EQ(Settings(), c.changed ? "[Options]\nautoclose=1\n" : "[Options]\nautoclose=0\n");
  if (c.changed) {
    EXPECT_TRUE(host->messageBoxes.empty());
  } else {
    ASSERT_EQ(host->messageBoxes.size(), 1u);
    EXPECT_EQ(host->messageBoxes[0].text, "Unable to Write Settings File");
  }
  // The link is left as it was, and nothing made or changed where it points.
  struct stat st;
  if (c.obstacle == LockObstacle::kDanglingLink) {
    EXPECT_EQ(::lstat(lock.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_FALSE(Exists(target));
  }
  if (c.obstacle == LockObstacle::kLinkToAFile) {
    EXPECT_EQ(ReadFile(target), "someone's file");
  }
  EXPECT_EQ(TemporaryFiles(config->path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Faults, SettingsLockTest, ::testing::ValuesIn(kLockCases),
                         [](const ::testing::TestParamInfo<LockCase>& info) { return info.param.label; });

}  // namespace
}  // namespace fault_testing
