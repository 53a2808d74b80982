// What a failed job says on standard error: the system's reason after a
// message that a failed system call caused, none after a message of the
// job's own; and the written paths on standard output, absolute and spelt
// without "." or ".." components or doubled separators. The built program
// is run as a script runs it: one input, nothing on standard input.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "platform/profile.h"
#include "tests/console/console_fixture.h"

namespace {

using console_testing::Contains;
using console_testing::Quote;
using shell_testing::Mail;
using testing_support::Exists;
using testing_support::RandomBytes;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::WriteFile;

// `text` with each `mark` made `by`.
std::string Replaced(std::string text, const std::string& mark, const std::string& by) {
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size()))
    text.replace(at, mark.size(), by);
  return text;
}

// A name longer than any path the job takes: it refuses it itself.
const std::string kLongName(5000, 'n');

// `text` with each "%W" made the work directory and each "%L" kLongName.
std::string InWorkDir(const std::string& text, const std::string& work) {
  return Replaced(Replaced(text, "%W", work), "%L", kLongName);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class RunFixture : public console_testing::ProgramFixture {
 protected:
  // The program on `input` in the work directory, with nothing to read;
  // `step` is a shell step before it (a limit), `runner` a program that runs
  // it (as another user), and `mount`, when given, runs first in a mount
  // namespace of the run's own.
  void RunOn(const std::string& input, const std::string& step = "", const std::string& runner = "",
             const std::string& mount = "") {
    std::string errFile = home.path() + "/stderr";
    std::string command =
        step + InWork() + runner + Quote(program) + " " + Quote(input) + " </dev/null 2>" + Quote(errFile);
    if (!mount.empty()) command = "unshare -m sh -c " + Quote(mount + " && " + command);
    out = RunCommand(command, "", &exitCode);
    err = ReadFile(errFile);
  }
  void WriteSettings(const std::string& text) {
    ::mkdir((home.path() + "/.config").c_str(), 0755);
    WriteFile(home.path() + "/.config/ondrix.ini", text);
  }

  std::string out;
  std::string err;
};

// What a case's run needs besides the program.
enum class Needs {
  kNothing,
  kOtherUser,  // permissions that stop it: a user other than root
  kSizeLimit,  // a file-size limit smaller than the output (EFBIG)
  kSmallDisk,  // the output directory a small tmpfs of its own (ENOSPC)
};

// What stands in the work directory before the run.
enum class Ground {
  kNothing,
  kMailWithPart,      // mail.eml with a 1 MiB attachment a.bin
  kMailWithoutParts,  // mail.eml holding its text alone
  kPhoto,             // photo.jpg of 1 MiB
  kUnreadableMail,    // mail.eml that only its owner may read
  kUnreadablePhoto,
  kMemoryLink,        // mail.eml a link to /proc/self/mem, whose read at 0 fails (EIO)
  kReadOnlyOut,       // the mail with its part, and out/ that no one may write into
  kReadOnlyOutPhoto,
  kUnreadableFolder,  // inbox/, a folder of one mail that only its owner may list
};

struct ReasonCase {
  const char* label;
  Ground ground;
  Needs needs;
  const char* input;      // "%L" is kLongName
  const char* settings;   // "%W" is the work directory
  const char* said;       // the whole line on standard error; "%W" and "%L" as above
};

void PrintTo(const ReasonCase& c, std::ostream* os) { *os << c.label; }

constexpr const char* kAuto = "[Options]\nautodecode=1\n";

const ReasonCase kReasonCases[] = {
    {"DecodeInputMissing", Ground::kNothing, Needs::kNothing, "photo.eml", "",
     "photo.eml: Unable to Open Input File (No such file or directory)"},
    {"EncodeInputMissing", Ground::kNothing, Needs::kNothing, "photo.jpg", "",
     "photo.jpg: Can't Open Input File (No such file or directory)"},
    {"DecodeInputUnreadable", Ground::kUnreadableMail, Needs::kOtherUser, "mail.eml", kAuto,
     "mail.eml: Unable to Open Input File (Permission denied)"},
    {"EncodeInputUnreadable", Ground::kUnreadablePhoto, Needs::kOtherUser, "photo.jpg", "",
     "photo.jpg: Can't Open Input File (Permission denied)"},
    {"DecodeInputReadFails", Ground::kMemoryLink, Needs::kNothing, "mail.eml", kAuto,
     "mail.eml: Unable to Read Input File (Input/output error)"},
    {"EncodeInputReadFails", Ground::kNothing, Needs::kNothing, "/proc/self/mem", "[Directories]\neoutputdir=%W\n",
     "/proc/self/mem: Can't Read Input File (Input/output error)"},
    {"DecodeOutputDirectoryMissing", Ground::kMailWithPart, Needs::kNothing, "mail.eml",
     "[Options]\nautodecode=1\n[Directories]\ndoutputdir=%Wgone/\n",
     "%Wgone/a.bin: Unable to Open Output File (No such file or directory)"},
    {"EncodeOutputDirectoryMissing", Ground::kPhoto, Needs::kNothing, "photo.jpg", "[Directories]\neoutputdir=%Wgone\n",
     "%Wgone/photo.B64: Can't Open Output File (No such file or directory)"},
    {"DecodeOutputDirectoryReadOnly", Ground::kReadOnlyOut, Needs::kOtherUser, "mail.eml",
     "[Options]\nautodecode=1\n[Directories]\ndoutputdir=%Wout/\n",
     "%Wout/a.bin: Unable to Open Output File (Permission denied)"},
    {"FolderUnreadable", Ground::kUnreadableFolder, Needs::kOtherUser, "inbox", kAuto,
     "inbox: Unable to Open Input File (Permission denied)"},
    {"EncodeOutputDirectoryReadOnly", Ground::kReadOnlyOutPhoto, Needs::kOtherUser, "photo.jpg",
     "[Directories]\neoutputdir=%Wout\n", "%Wout/photo.B64: Can't Open Output File (Permission denied)"},
    {"DecodeFileTooLarge", Ground::kMailWithPart, Needs::kSizeLimit, "mail.eml", kAuto,
     "a.bin: Unable to Write Output File (File too large)"},
    {"EncodeFileTooLarge", Ground::kPhoto, Needs::kSizeLimit, "photo.jpg", "",
     "photo.B64: Can't Write Output File (File too large)"},
    {"DecodeDiskFull", Ground::kMailWithPart, Needs::kSmallDisk, "mail.eml",
     "[Options]\nautodecode=1\n[Directories]\ndoutputdir=%Wout/\n",
     "%Wout/a.bin: Unable to Write Output File (No space left on device)"},
    {"EncodeDiskFull", Ground::kPhoto, Needs::kSmallDisk, "photo.jpg", "[Directories]\neoutputdir=%Wout\n",
     "%Wout/photo.B64: Can't Write Output File (No space left on device)"},
    // Messages of the job's own carry no reason.
    {"DecodeNoData", Ground::kMailWithoutParts, Needs::kNothing, "mail.eml", kAuto, "mail.eml: No Data to Decode"},
    {"DecodeInputPathTooLong", Ground::kNothing, Needs::kNothing, "%L.eml", kAuto, "%L.eml: Unable to Open Input File"},
    {"EncodeInputPathTooLong", Ground::kNothing, Needs::kNothing, "%L.jpg", "", "%L.jpg: Can't Open Input File"},
};

class ReasonTest : public RunFixture, public ::testing::WithParamInterface<ReasonCase> {
 protected:
  void Lay(Ground ground) {
    std::string mail = Mail({{"a.bin", RandomBytes(1 << 20, 5)}});
    switch (ground) {
      case Ground::kNothing:
        break;
      case Ground::kMailWithPart:
        WriteFile(work + "mail.eml", mail);
        break;
      case Ground::kMailWithoutParts:
        WriteFile(work + "mail.eml",
                  "From: a@example.org\r\nTo: b@example.org\r\nSubject: hello\r\nMIME-Version: 1.0\r\n"
                  "Content-Type: text/plain; charset=\"utf-8\"\r\nContent-Transfer-Encoding: 7bit\r\n\r\nJust text.\r\n");
        break;
      case Ground::kPhoto:
        WriteFile(work + "photo.jpg", RandomBytes(1 << 20, 6));
        break;
      case Ground::kUnreadableMail:
        WriteFile(work + "mail.eml", mail);
        ASSERT_EQ(::chmod((work + "mail.eml").c_str(), 0), 0);
        break;
      case Ground::kUnreadablePhoto:
        WriteFile(work + "photo.jpg", RandomBytes(1000, 6));
        ASSERT_EQ(::chmod((work + "photo.jpg").c_str(), 0), 0);
        break;
      case Ground::kMemoryLink:
        ASSERT_EQ(::symlink("/proc/self/mem", (work + "mail.eml").c_str()), 0);
        break;
      case Ground::kReadOnlyOut:
      case Ground::kReadOnlyOutPhoto:
        if (ground == Ground::kReadOnlyOut) WriteFile(work + "mail.eml", mail);
        else WriteFile(work + "photo.jpg", RandomBytes(1000, 6));
        ASSERT_EQ(::mkdir((work + "out").c_str(), 0555), 0);
        ASSERT_EQ(::chmod((work + "out").c_str(), 0555), 0);
        break;
      case Ground::kUnreadableFolder:
        ASSERT_EQ(::mkdir((work + "inbox").c_str(), 0700), 0);
        WriteFile(work + "inbox/mail.eml", mail);
        ASSERT_EQ(::chmod((work + "inbox").c_str(), 0), 0);
        break;
    }
  }
};

TEST_P(ReasonTest, AFailedSystemCallIsSaidWithItsReason) {
  const ReasonCase& c = GetParam();
  std::string step, runner, mount;
  switch (c.needs) {
    case Needs::kNothing:
      break;
    case Needs::kOtherUser:
      // Root reads and writes whatever the permissions say: the program
      // then runs as nobody, in directories nobody may enter.
      if (::geteuid() == 0) {
        if (!Exists("/usr/bin/setpriv")) GTEST_SKIP() << "root needs setpriv to run the program as another user";
        runner = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
        ASSERT_EQ(::chmod(home.path().c_str(), 0755), 0);
        ASSERT_EQ(::chmod(work.c_str(), 0755), 0);
      }
      break;
    case Needs::kSizeLimit:
      step = "ulimit -f 200 && ";
      break;
    case Needs::kSmallDisk: {
      std::string outDir = work + "out";
      ASSERT_EQ(::mkdir(outDir.c_str(), 0700), 0);
      mount = "mount -t tmpfs -o size=256k ondrix-test " + Quote(outDir);
      int rc = -1;
      std::string said = RunCommand("unshare -m sh -c " + Quote(mount) + " 2>&1", "", &rc);
      if (rc != 0) GTEST_SKIP() << "no mount namespace with a tmpfs can be made here (unshare -m, mount -t tmpfs): " << said;
      break;
    }
  }
  Lay(c.ground);
  WriteSettings(InWorkDir(c.settings, work));
  RunOn(InWorkDir(c.input, work), step, runner, mount);

  EXPECT_EQ(exitCode, 1) << err;
  std::string said = InWorkDir(c.said, work);
  std::vector<std::string> lines = Lines(err);
  EXPECT_NE(std::find(lines.begin(), lines.end(), said), lines.end())
      << "expected the line \"" << said << "\"; standard error:\n" << err;
  EXPECT_EQ(out, "");
}

INSTANTIATE_TEST_SUITE_P(Reasons, ReasonTest, ::testing::ValuesIn(kReasonCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Every spelling of the input's path lists the same written paths: absolute,
// without "." or ".." components or doubled separators, and naming the
// files written. A link followed by ".." leads back from where the link
// leads, so there the directory's own path is listed.
struct SpellingCase {
  const char* label;
  const char* input;       // under the work directory
  const char* settings;    // "%W" is the work directory
  const char* listed;      // what standard output lists; "%W" is the work directory
};

void PrintTo(const SpellingCase& c, std::ostream* os) { *os << c.label; }

const SpellingCase kSpellingCases[] = {
    {"DotDotBackIntoItsDirectory", "./b/../b/mail.eml", kAuto, "%Wb/mail.jpg\n%Wn.bin\n"},
    {"DotsAndDoubledSeparators", ".//b/./mail.eml", kAuto, "%Wb/mail.jpg\n%Wn.bin\n"},
    {"OutputDirectorySpeltWithDots", "b/mail.eml", "[Options]\nautodecode=1\n[Directories]\ndoutputdir=%W./out/../out//\n",
     "%Wout/mail.jpg\n%Wout/n.bin\n"},
    {"EncodedBesideItsInput", "./b/../b//photo.jpg", "", "%Wb/photo.B64\n"},
    {"ThroughALinkAndDotDot", "deep/../b/mail.eml", kAuto, "%Wlinked/b/mail.jpg\n%Wn.bin\n"},
};

class SpellingTest : public RunFixture, public ::testing::WithParamInterface<SpellingCase> {};

TEST_P(SpellingTest, WrittenPathsAreListedAbsoluteAndLexicallyNormal) {
  const SpellingCase& c = GetParam();
  // A mail with a nameless JPEG part, written beside it, and a named one,
  // written into the current directory.
  WriteFile(work + "make_mail.py",
            "import sys\n"
            "from email.message import EmailMessage\n"
            "m = EmailMessage()\n"
            "m['From'] = 'a@example.org'\n"
            "m['To'] = 'b@example.org'\n"
            "m['Subject'] = 'two files'\n"
            "m.set_content('Two files attached.')\n"
            "m.add_attachment(b'\\xff\\xd8\\xff\\xe0' + bytes(300), maintype='image', subtype='jpeg')\n"
            "m.add_attachment(b'named', maintype='application', subtype='octet-stream', filename='n.bin')\n"
            "open(sys.argv[1], 'wb').write(bytes(m))\n");
  for (const char* d : {"b", "out", "linked", "linked/b", "linked/deep"})
    ASSERT_EQ(::mkdir((work + d).c_str(), 0700), 0);
  ASSERT_EQ(::symlink((work + "linked/deep").c_str(), (work + "deep").c_str()), 0);
  int rc = -1;
  for (const char* m : {"b/mail.eml", "linked/b/mail.eml"}) {
    RunCommand("cd " + Quote(work) + " && python3 make_mail.py " + m, "", &rc);
    ASSERT_EQ(rc, 0);
  }
  WriteFile(work + "b/photo.jpg", RandomBytes(3000, 7));
  WriteSettings(InWorkDir(c.settings, work));
  RunOn(c.input);
  EXPECT_EQ(exitCode, 0) << err;
  EXPECT_EQ(out, InWorkDir(c.listed, work));
  for (const std::string& path : Lines(out)) EXPECT_TRUE(Exists(path)) << path;
}

INSTANTIATE_TEST_SUITE_P(Reasons, SpellingTest, ::testing::ValuesIn(kSpellingCases),
                         [](const auto& info) { return std::string(info.param.label); });

// A settings change the file did not take is said with the system's reason,
// as the console host prints the message box; the toggle reads its command
// from standard input, so the host runs in this process.
struct SettingsCase {
  const char* label;
  bool directoryAtItsName;  // else a file where its directory should be
  const char* reason;
};

void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.label; }

const SettingsCase kSettingsCases[] = {
    {"DirectoryAtItsName", true, "Is a directory"},
    {"FileWhereItsDirectoryShouldBe", false, "Not a directory"},
};

class SettingsReasonTest : public console_testing::ConsoleTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(SettingsReasonTest, AChangeTheFileCannotTakeIsSaidWithItsReason) {
  const SettingsCase& c = GetParam();
  if (c.directoryAtItsName) {
    ASSERT_EQ(::mkdir(SettingsPath().c_str(), 0700), 0);
  } else {
    WriteFile(*config / "plain-file", "not a directory");
    ::setenv("XDG_CONFIG_HOME", (*config / "plain-file/ondrix").c_str(), 1);
  }
  Drive("auto decode\n");
  EXPECT_EQ(exitCode, 1);
  std::string line = platform::ProfilePath("ondrix.ini") + ": Unable to Write Settings File (" + c.reason + ")";
  std::vector<std::string> lines = Lines(stderrText);
  EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << stderrText;
}

INSTANTIATE_TEST_SUITE_P(Reasons, SettingsReasonTest, ::testing::ValuesIn(kSettingsCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
