// Hostile settings files: binary garbage, ten megabytes of it, and a file
// that cannot be written. The program starts on defaults or on what it can
// read, a toggle takes effect in memory whatever the file does (a write that
// fails is not reported), and jobs run as usual. Nothing written may lose a
// byte of what the file held.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/faults/fault_support.h"

namespace fault_testing {
namespace {

constexpr std::size_t kTenMegabytes = 10u << 20;

// Lines that no reader takes for a section or an entry, to `size` bytes.
std::string JunkLines(std::size_t size) {
  std::string junk;
  std::string line = "; " + std::string(60, 'x') + " \x01\xff not an entry\n";
  while (junk.size() + line.size() < size) junk += line;
  return junk + std::string(size - junk.size() - 1, ';') + "\n";
}

// Runs the program: Auto Decode chosen from the menu, then a mail dropped
// whose one attachment "a.bin" holds `bytes`. True when the menu then showed
// Auto Decode checked.
bool ToggleAutoDecodeAndDropAMail(FaultTest& t, const std::string& bytes) {
  WriteFile(t.Path("mail.txt"), shell_testing::Mail({{"a.bin", bytes}}));
  bool checked = false;
  t.Command(IDM_AUTODECODE);
  t.Idle([&] { checked = FaultTest::Checked(IDM_AUTODECODE); });
  t.Drop({t.Path("mail.txt")});
  EXPECT_EQ(t.Run(), 0);
  return checked;
}

TEST_F(FaultTest, BinaryGarbageGivesDefaultsAndKeepsEveryByteWhenAnOptionIsWritten) {
  std::string garbage = RandomBytes(8192, 9);
  for (std::size_t i = 0; i < garbage.size(); i += 97) garbage[i] = '\n';  // lines of garbage, not one
  WriteSettings(garbage);

  EXPECT_TRUE(ToggleAutoDecodeAndDropAMail(*this, "attachment"));
  EXPECT_TRUE(host->fileDialogs.empty());  // Auto Decode was on: no Save As
  EXPECT_EQ(ReadFile(Path("a.bin")), "attachment");
  std::string after = Settings();
  ASSERT_GT(after.size(), garbage.size());
  EXPECT_TRUE(after.compare(0, garbage.size(), garbage) == 0);
  EXPECT_EQ(GetPrivateProfileInt("Options", "autodecode", 0, kSettingsFile), 1u);
  EXPECT_EQ(TemporaryFiles(config->path()), std::vector<std::string>{});
}

// Ten megabytes ahead of the real settings: they are read, a toggle adds its
// entry and keeps the rest, and the reader's work grows with the file, not
// faster.
TEST_F(FaultTest, TenMegabyteFileIsReadAndRewrittenWhole) {
  std::string out = Path("out");
  ASSERT_EQ(::mkdir(out.c_str(), 0700), 0);
  std::string tail = "[Directories]\ndoutputdir=" + out + "\n[Options]\nautodecode=1\n";
  std::string text = JunkLines(kTenMegabytes) + tail;
  WriteSettings(text);
  WriteFile(Path("mail.txt"), shell_testing::Mail({{"a.bin", "into out"}}));
  Command(IDM_AUTOCLOSE);  // the dropped job then ends the program

  Drop({Path("mail.txt")});
  EXPECT_EQ(Run(), 0);

  EXPECT_EQ(ReadFile(out + "/a.bin"), "into out");
  EXPECT_TRUE(Settings() == text + "autoclose=1\n");
  EXPECT_TRUE(host->messageBoxes.empty());
}

TEST_F(FaultTest, ReadingTheSettingsTakesWorkInProportionToTheFile) {
  auto readWork = [&](std::size_t size) {
    WriteSettings(JunkLines(size) + "[Options]\nautoclose=2\n");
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

// One line of ten megabytes without a line end: nothing in it counts.
TEST_F(FaultTest, TenMegabyteLineGivesDefaults) {
  WriteSettings("[Options]autoclose=1" + std::string(kTenMegabytes, 'y'));
  LoadSettings();
  EXPECT_EQ(appState.autoClose, 0);
  EXPECT_EQ(appState.decOutputDirEmpty, 1);
  ToggleOption(OptionId::kAutoDecode);
  EXPECT_EQ(GetPrivateProfileInt("Options", "autodecode", 0, kSettingsFile), 1u);
}

// A last line ended by a lone CR is still a line of its own: an entry added
// after it must not join it.
TEST_F(FaultTest, EntryAddedAfterALastLineEndingInCarriageReturnReadsBack) {
  WriteSettings("[Options]\nautoclose=1\r");
  LoadSettings();
  ToggleOption(OptionId::kAutoDecode);
  LoadSettings();
  EXPECT_EQ(appState.autoDecode, 1);
  EXPECT_EQ(appState.autoClose, 1);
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
// with no temporary file beside it, while the option changes in memory.
TEST_F(FaultTest, FullDiskLeavesTheSettingsFileAsItWas) {
  std::string text = JunkLines(100000) + "[Options]\nautoclose=0\n";
  WriteSettings(text);
  LoadSettings();
  {
    FileSizeLimit limit(4096);
    ToggleOption(OptionId::kAutoClose);
  }
  EXPECT_EQ(appState.autoClose, 1);
  EXPECT_TRUE(Settings() == text);
  EXPECT_EQ(ListDir(config->path()), (std::vector<std::string>{"ondrix.ini", "ondrix.ini.lock"}));
}

// As root, permissions do not stop a write, so the file is made unwritable
// by what stands at its path.
enum class Obstacle { kIniIsDirectory, kConfigUnderAFile, kIniIsFifo };

struct UnwritableCase {
  const char* label;
  Obstacle obstacle;
};

const UnwritableCase kUnwritableCases[] = {
    {"IniIsDirectory", Obstacle::kIniIsDirectory},
    {"ConfigUnderAFile", Obstacle::kConfigUnderAFile},
    {"IniIsFifo", Obstacle::kIniIsFifo},
};

void PrintTo(const UnwritableCase& c, std::ostream* os) { *os << c.label; }

class UnwritableSettingsTest : public FaultTest, public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritableSettingsTest, TogglesActInMemoryAndJobsRun) {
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

  EXPECT_TRUE(ToggleAutoDecodeAndDropAMail(*this, "decoded"));
  EXPECT_TRUE(host->messageBoxes.empty());
  EXPECT_TRUE(host->fileDialogs.empty());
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

}  // namespace
}  // namespace fault_testing
