// The private profile file: where it lives, tolerant reading, writes that
// keep the rest of the file, and files that are not settings at all.
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "platform/api.h"
#include "platform/testing.h"
#include "tests/platform/layer_fixture.h"

namespace {

using testing_support::ListDir;
using testing_support::RandomBytes;
using testing_support::ReadFile;
using testing_support::WriteFile;

// A settings file "probe.ini" in a scratch configuration directory.
class ProfileTest : public layer_test::LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    config = std::make_unique<testing_support::ScopedConfigHome>();
  }
  void TearDown() override {
    config.reset();
    LayerTest::TearDown();
  }
  std::string SettingsPath() const { return *config / "probe.ini"; }
  std::string Settings() const { return ReadFile(SettingsPath()); }
  void WriteSettings(const std::string& text) const { WriteFile(SettingsPath(), text); }

  std::string Get(const char* section, const char* key, int size = 256) {
    std::vector<char> buf(static_cast<std::size_t>(size) + 1, 'X');
    GetPrivateProfileString(section, key, "<default>", buf.data(), size, "probe.ini");
    return buf.data();
  }
  UINT GetInt(const char* section, const char* key) {
    return GetPrivateProfileInt(section, key, 77, "probe.ini");
  }
  BOOL Put(const char* section, const char* key, const char* value) {
    return WritePrivateProfileString(section, key, value, "probe.ini");
  }

  std::unique_ptr<testing_support::ScopedConfigHome> config;
};

TEST_F(ProfileTest, FileLivesInTheConfigurationDirectory) {
  EXPECT_EQ(platform::ProfilePath("probe.ini"), config->path() + "/probe.ini");
  const char* oldHome = std::getenv("HOME");
  std::string savedHome = oldHome ? oldHome : "";
  ::setenv("HOME", "/home/someone", 1);
  ::setenv("XDG_CONFIG_HOME", "relative/dir", 1);  // not absolute: ignored
  EXPECT_EQ(platform::ProfilePath("probe.ini"), "/home/someone/.config/probe.ini");
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(platform::ProfilePath("probe.ini"), "/home/someone/.config/probe.ini");
  EXPECT_EQ(platform::ProfilePath("/etc/x.ini"), "/etc/x.ini");
  if (oldHome) ::setenv("HOME", savedHome.c_str(), 1);
  else ::unsetenv("HOME");
}

TEST_F(ProfileTest, MissingFileSectionOrKeyGivesTheDefault) {
  EXPECT_EQ(Get("Options", "autoclose"), "<default>");
  EXPECT_EQ(GetInt("Options", "autoclose"), 77u);
  WriteSettings("[Options]\nautoclose=1\n");
  EXPECT_EQ(Get("Directories", "autoclose"), "<default>");
  EXPECT_EQ(Get("Options", "autodecode"), "<default>");
  EXPECT_EQ(GetInt("Options", "autodecode"), 77u);
  EXPECT_EQ(Get("Options", "autoclose", 4), "1");
  EXPECT_EQ(Get("Options", "autoclose", 1), "");  // size 1: only the terminator
}

struct ReadCase {
  const char* name;
  const char* file;
  const char* section;
  const char* key;
  const char* expected;
};
// Cases are named by their name alone in test output.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }


class ProfileReadTest : public ProfileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ProfileReadTest, ReadsWhatAPersonMightHaveWritten) {
  WriteSettings(GetParam().file);
  EXPECT_EQ(Get(GetParam().section, GetParam().key), GetParam().expected);
}

const ReadCase kReadCases[] = {
    {"Plain", "[Directories]\ndinputdir=/mail\n", "Directories", "dinputdir", "/mail"},
    {"AnyLetterCase", "[DIRECTORIES]\nDInputDir=/mail\n", "Directories", "dinputdir", "/mail"},
    {"BlanksAroundEquals", "[Directories]\n  dinputdir   =   /mail  \n", "Directories", "dinputdir", "/mail"},
    {"BlanksInsideBrackets", "[ Directories ]\ndinputdir=/mail\n", "Directories", "dinputdir", "/mail"},
    {"CommentsAndBlankLines", "; settings\n\n# more\n[Directories]\n\n;dinputdir=/old\ndinputdir=/mail\n",
     "Directories", "dinputdir", "/mail"},
    {"CrLfLineEnds", "[Directories]\r\ndinputdir=/mail\r\n", "Directories", "dinputdir", "/mail"},
    {"NoFinalLineEnd", "[Directories]\ndinputdir=/mail", "Directories", "dinputdir", "/mail"},
    {"FirstOfTwoEntriesWins", "[Directories]\ndinputdir=/first\ndinputdir=/second\n", "Directories", "dinputdir",
     "/first"},
    {"OtherSectionNotSeen", "[Options]\ndinputdir=/wrong\n[Directories]\neinputdir=/x\n", "Directories",
     "dinputdir", "<default>"},
    {"SectionGivenTwice", "[Directories]\neinputdir=/x\n[Options]\n[Directories]\ndinputdir=/mail\n",
     "Directories", "dinputdir", "/mail"},
    {"EmptyValueIsNotMissing", "[Directories]\ndinputdir=\n", "Directories", "dinputdir", ""},
    {"QuotedValueKeepsItsBlanks", "[Directories]\ndinputdir=\" /mail \"\n", "Directories", "dinputdir", " /mail "},
    {"EqualsInsideTheValue", "[Directories]\ndinputdir=/a=b\n", "Directories", "dinputdir", "/a=b"},
    {"LineWithoutEqualsIgnored", "[Directories]\ndinputdir\ndinputdir=/mail\n", "Directories", "dinputdir",
     "/mail"},
};
INSTANTIATE_TEST_SUITE_P(Cases, ProfileReadTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileTest, IntegerIsTheValuesLeadingDigits) {
  WriteSettings("[Options]\na=2\nb= 1 \nc=x\nd=12abc\ne=-1\nf=99999999999\n");
  EXPECT_EQ(GetInt("Options", "a"), 2u);
  EXPECT_EQ(GetInt("Options", "b"), 1u);
  EXPECT_EQ(GetInt("Options", "c"), 0u);
  EXPECT_EQ(GetInt("Options", "d"), 12u);
  EXPECT_EQ(static_cast<int>(GetInt("Options", "e")), -1);
  EXPECT_EQ(GetInt("Options", "f"), 2147483647u);
}

TEST_F(ProfileTest, FirstWriteCreatesTheDirectoryAndTheFile) {
  std::string nested = config->path() + "/deeper/still";
  ::setenv("XDG_CONFIG_HOME", nested.c_str(), 1);
  EXPECT_TRUE(Put("Options", "autoclose", "1"));
  EXPECT_EQ(ReadFile(nested + "/probe.ini"), "[Options]\nautoclose=1\n");
  EXPECT_TRUE(Put("Directories", "dinputdir", ""));
  EXPECT_EQ(ReadFile(nested + "/probe.ini"), "[Options]\nautoclose=1\n\n[Directories]\ndinputdir=\n");
  EXPECT_EQ(Get("Directories", "dinputdir"), "");
}

TEST_F(ProfileTest, WriteChangesOneLineAndKeepsEveryOtherAsItWas) {
  const std::string before =
      "; my settings\r\n[options]\r\n  AutoClose = 0   ; was off\r\nextra=kept\r\n\r\n[Other]\r\nx = 1\r\n";
  WriteSettings(before);
  EXPECT_TRUE(Put("Options", "autoclose", "1"));
  EXPECT_EQ(Settings(), "; my settings\r\n[options]\r\nautoclose=1\r\nextra=kept\r\n\r\n[Other]\r\nx = 1\r\n");
  // A new key goes at the end of its section, before the blank line.
  EXPECT_TRUE(Put("Options", "autodecode", "0"));
  EXPECT_EQ(Settings(),
            "; my settings\r\n[options]\r\nautoclose=1\r\nextra=kept\r\nautodecode=0\r\n\r\n[Other]\r\nx = 1\r\n");
  // A new section goes at the end.
  EXPECT_TRUE(Put("Directories", "einputdir", "/in"));
  EXPECT_EQ(Settings(),
            "; my settings\r\n[options]\r\nautoclose=1\r\nextra=kept\r\nautodecode=0\r\n\r\n[Other]\r\nx = 1\r\n"
            "\r\n[Directories]\r\neinputdir=/in\r\n");
}

TEST_F(ProfileTest, ValuesComeBackExactlyAsWritten) {
  for (const char* value : {"", " /lead", "/trail ", "\"quoted\"", "a ; b", "/x=y", "  "}) {
    EXPECT_TRUE(Put("Directories", "dinputdir", value));
    EXPECT_EQ(Get("Directories", "dinputdir"), value) << "[" << value << "]";
  }
  // One entry is one line: a value is cut at its first line end.
  EXPECT_TRUE(Put("Directories", "dinputdir", "/a\n[Options]\nautoclose=1"));
  EXPECT_EQ(Get("Directories", "dinputdir"), "/a");
  EXPECT_EQ(Get("Options", "autoclose"), "<default>");
}

TEST_F(ProfileTest, WriteReplacesTheFileWholeAndLeavesNoTemporaryFile) {
  WriteSettings("[Options]\nautoclose=0\n");
  struct stat before;
  ASSERT_EQ(::stat(SettingsPath().c_str(), &before), 0);
  EXPECT_TRUE(Put("Options", "autoclose", "1"));
  struct stat after;
  ASSERT_EQ(::stat(SettingsPath().c_str(), &after), 0);
  EXPECT_NE(before.st_ino, after.st_ino);  // a new file renamed into place
  // Beside it only the lock file, which outlives every change so that it
  // locks them all.
  EXPECT_EQ(ListDir(config->path()), (std::vector<std::string>{"probe.ini", "probe.ini.lock"}));
}

TEST_F(ProfileTest, DirectoryThatCannotBeMadeFailsQuietly) {
  WriteFile(*config / "plainfile", "x");
  std::string under = config->path() + "/plainfile/sub";
  ::setenv("XDG_CONFIG_HOME", under.c_str(), 1);
  EXPECT_FALSE(Put("Options", "autoclose", "1"));
  EXPECT_EQ(platform::ProfileWriteError(), ENOTDIR);  // the kernel's for a path through a file
  EXPECT_EQ(Get("Options", "autoclose"), "<default>");
}

TEST_F(ProfileTest, SettingsFileThatIsADirectoryOrAPipeIsNeitherReadNorWritten) {
  ASSERT_EQ(::mkdir(SettingsPath().c_str(), 0700), 0);
  EXPECT_EQ(Get("Options", "autoclose"), "<default>");
  EXPECT_FALSE(Put("Options", "autoclose", "1"));
  EXPECT_EQ(platform::ProfileWriteError(), EISDIR);
  ASSERT_EQ(::rmdir(SettingsPath().c_str()), 0);
  ASSERT_EQ(::mkfifo(SettingsPath().c_str(), 0600), 0);
  EXPECT_EQ(Get("Options", "autoclose"), "<default>");  // must not wait for a writer
  EXPECT_FALSE(Put("Options", "autoclose", "1"));
  EXPECT_EQ(platform::ProfileWriteError(), 0);  // refused by the settings, not the system
  ASSERT_EQ(::unlink(SettingsPath().c_str()), 0);
  EXPECT_TRUE(Put("Options", "autoclose", "1"));
  EXPECT_FALSE(Put("Options[", "autoclose", "1"));  // a section that cannot be written
  EXPECT_EQ(platform::ProfileWriteError(), 0);
}

// The lookups of a start-up share one read of a settings file written long
// before; a change by anyone (a hand edit of another size, one of the same
// size at another time, another instance's write, this one's) is read at the
// next lookup. A file written a moment ago is read at every lookup, for a
// clock too coarse to tell two versions apart.
TEST_F(ProfileTest, LookupsShareOneReadUntilTheFileChanges) {
  auto writeAged = [&](const std::string& text, time_t age) {
    WriteSettings(text);
    struct timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= age;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, SettingsPath().c_str(), times, 0), 0);
  };
  writeAged("[Options]\nautoclose=1\nautodecode=0\n[Directories]\ndoutputdir=/tmp/a\n", 3600);
  unsigned long before = platform::ProfileFileReads();
  EXPECT_EQ(GetInt("Options", "autoclose"), 1u);
  EXPECT_EQ(GetInt("Options", "autodecode"), 0u);
  EXPECT_EQ(GetInt("Options", "longnames"), 77u);
  EXPECT_EQ(Get("Directories", "doutputdir"), "/tmp/a");
  EXPECT_EQ(Get("Missing", "doutputdir"), "<default>");
  EXPECT_EQ(platform::ProfileFileReads() - before, 1u);

  struct Change {
    const char* what;
    std::function<void()> make;
    const char* autoclose;
    unsigned long reads;  // by the two lookups after it
  };
  const Change changes[] = {
      {"a hand edit of another size",
       [&] { writeAged("[Options]\nautoclose=12\nautodecode=0\n[Directories]\ndoutputdir=/tmp/a\n", 3600); }, "12", 1},
      {"a hand edit of the same size at another time",
       [&] { writeAged("[Options]\nautoclose=34\nautodecode=0\n[Directories]\ndoutputdir=/tmp/a\n", 1800); }, "34", 1},
      // Written this very moment: read at each lookup.
      {"a write of this instance", [&] { EXPECT_TRUE(Put("Options", "autoclose", "56")); }, "56", 2},
  };
  for (const Change& c : changes) {
    c.make();
    before = platform::ProfileFileReads();
    EXPECT_EQ(Get("Options", "autoclose"), c.autoclose) << c.what;
    EXPECT_EQ(Get("Directories", "doutputdir"), "/tmp/a") << c.what;
    EXPECT_EQ(platform::ProfileFileReads() - before, c.reads) << c.what;
    writeAged(Settings(), 3600);  // the next change starts from a file as people have it
  }

  WriteSettings("[Options]\nautoclose=7\n");
  before = platform::ProfileFileReads();
  EXPECT_EQ(GetInt("Options", "autoclose"), 7u);
  WriteSettings("[Options]\nautoclose=8\n");  // the same size, most likely within the same tick
  EXPECT_EQ(GetInt("Options", "autoclose"), 8u);
  EXPECT_EQ(platform::ProfileFileReads() - before, 2u);
}

// Settings files that are not what a person writes: garbage, lines of
// megabytes, a last line ended by a lone CR. Each case is read (what can be
// read is, the rest gives the default), then an entry is written: every byte
// the file held is kept ahead of it, and every entry reads back.
struct FaultyRead {
  const char* section;
  const char* key;
  int size;
  std::string expected;
};

struct FaultyFileCase {
  const char* name;
  std::string text;
  std::vector<FaultyRead> reads;
  const char* writeSection;
  const char* writeKey;
  // What the write adds after the file's text when it is known to the byte;
  // nullptr when only the file's text is known to stay ahead of it.
  const char* added;
};
void PrintTo(const FaultyFileCase& c, std::ostream* os) { *os << c.name; }

constexpr std::size_t kTenMegabytes = 10u << 20;

std::vector<FaultyFileCase> FaultyFileCases() {
  std::string garbageLines = RandomBytes(8192, 9);
  for (std::size_t i = 0; i < garbageLines.size(); i += 97) garbageLines[i] = '\n';  // lines of garbage
  return {
      {"BinaryGarbageOfTenMegabytes", RandomBytes(kTenMegabytes, 7), {{"Options", "autoclose", 256, "<default>"}},
       "Options", "autoclose", nullptr},
      {"LinesOfBinaryGarbage", garbageLines, {{"Options", "autodecode", 256, "<default>"}}, "Options", "autodecode",
       nullptr},
      {"OneHugeLineBeforeTheSettings", std::string(kTenMegabytes, 'a') + "\n[Options]\nautoclose=1\n",
       {{"Options", "autoclose", 256, "1"}}, "Options", "autodecode", "autodecode=1\n"},
      {"TenMegabytesOfJunkLinesBeforeTheSettings",
       testing_support::JunkSettingsLines(kTenMegabytes) + "[Directories]\ndoutputdir=/out\n[Options]\nautodecode=1\n",
       {{"Directories", "doutputdir", 256, "/out"}, {"Options", "autodecode", 256, "1"}}, "Options", "autoclose",
       "autoclose=1\n"},
      // A value too long to take whole is cut to the buffer and overruns nothing.
      {"ValueOfAHundredThousandBytes", "[Options]\nautoclose=" + std::string(100000, '7') + "\n",
       {{"Options", "autoclose", 8, std::string(7, '7')}}, "Directories", "dinputdir", "\n[Directories]\ndinputdir=1\n"},
      // One line of ten megabytes without a line end: nothing in it counts.
      {"TenMegabyteLineWithoutALineEnd", "[Options]autoclose=1" + std::string(kTenMegabytes, 'y'),
       {{"Options", "autoclose", 256, "<default>"}, {"Directories", "doutputdir", 256, "<default>"}}, "Options",
       "autodecode", nullptr},
      // A last line ended by a lone CR is a line of its own: an entry added
      // after it must not join it.
      {"LastLineEndedByALoneCarriageReturn", "[Options]\nautoclose=1\r", {{"Options", "autoclose", 256, "1"}},
       "Options", "autodecode", nullptr},
  };
}

class FaultyFileTest : public ProfileTest, public ::testing::WithParamInterface<FaultyFileCase> {};

TEST_P(FaultyFileTest, IsReadAsFarAsItCanBeAndKeptWholeWhenAnEntryIsWritten) {
  const FaultyFileCase& c = GetParam();
  WriteSettings(c.text);
  for (const FaultyRead& r : c.reads) EXPECT_EQ(Get(r.section, r.key, r.size), r.expected) << r.key;
  ASSERT_TRUE(Put(c.writeSection, c.writeKey, "1"));
  std::string after = Settings();
  if (c.added != nullptr) {
    EXPECT_TRUE(after == c.text + c.added)
        << "the write added \"" << after.substr(std::min(after.size(), c.text.size())) << "\"";
  } else {
    ASSERT_GT(after.size(), c.text.size());
    EXPECT_TRUE(after.compare(0, c.text.size(), c.text) == 0) << "the file's bytes were not kept";
  }
  EXPECT_EQ(Get(c.writeSection, c.writeKey), "1");
  for (const FaultyRead& r : c.reads) {
    if (std::string(r.key) == c.writeKey) continue;
    EXPECT_EQ(Get(r.section, r.key, r.size), r.expected) << r.key << " after the write";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FaultyFileTest, ::testing::ValuesIn(FaultyFileCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
