// The encode job: where the output goes, the Encode As dialog, the title,
// and every way the job can end early.
#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include "tests/encoder/encode_test_support.h"

namespace encoder_tests {
namespace {

using EncodeJobTest = EncodeTest;

std::vector<std::string> Names(std::initializer_list<const char*> names) { return {names.begin(), names.end()}; }

TEST_F(EncodeJobTest, OutputGoesBesideTheInputOrIntoTheOutputDirectory) {
  struct Case {
    const char* label;
    WORD dirEmpty;
    std::string outputDir;  // under the scratch dir; "" leaves the text empty
    std::string input;
    std::string output;
  } cases[] = {
      {"no directory set", 1, "", "in/PHOTO.JPG", "in/PHOTO.B64"},
      {"the flag decides, not the text", 1, "out", "in/PHOTO.JPG", "in/PHOTO.B64"},
      {"directory set", 0, "out", "in/PHOTO.JPG", "out/PHOTO.B64"},
      {"with a trailing separator", 0, "out/", "in/PHOTO.JPG", "out/PHOTO.B64"},
      {"no extension", 1, "", "in/README", "in/README.B64"},
      {"the last dot starts the extension", 0, "out", "in/A.B.TXT", "out/A.B.B64"},
      {"a dot in the directory only", 1, "", "in.d/FILE", "in.d/FILE.B64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testing_support::ScratchDir scratch;
    ASSERT_EQ(::mkdir((scratch / "out").c_str(), 0700), 0);
    std::string input = scratch / c.input;
    ::mkdir(platform::DirectoryPart(input).c_str(), 0700);
    WriteFile(input, "abc");
    appState.encOutputDirEmpty = c.dirEmpty;
    CopyWhole(appState.encOutputDir, c.outputDir.empty() ? "" : (scratch / c.outputDir).c_str(), kPathSize);
    host->fileDialogs.clear();

    EXPECT_TRUE(EncodeFile(input.c_str()));
    EXPECT_EQ(BodyOf(ReadFile(scratch / c.output)), "YWJj\r\n");
    EXPECT_EQ(ListDir(platform::DirectoryPart(scratch / c.output)).size(), c.output.rfind("in", 0) == 0 ? 2u : 1u);
    ASSERT_EQ(host->fileDialogs.size(), 1u);
    std::string name = c.input.substr(c.input.find('/') + 1);
    EXPECT_EQ(host->fileDialogs[0].file, name.substr(0, name.find_last_of('.')) + ".B64");
  }
}

// Also when a window procedure that ran in the middle of the body changed
// the current directory.
TEST_F(EncodeJobTest, BareFileNameIsEncodedInTheCurrentDirectory) {
  ASSERT_EQ(::mkdir(Path("sub").c_str(), 0700), 0);
  Put("PHOTO.JPG", RandomBytes(1000, 2));
  host->AtPoll(1, [&] { platform::SetCurrentDirectory(Path("sub").c_str()); });
  EXPECT_TRUE(EncodeFile("PHOTO.JPG"));
  EXPECT_EQ(Listing(), Names({"PHOTO.B64", "PHOTO.JPG", "sub"}));
  EXPECT_EQ(ListDir(Path("sub")), Names({}));
}

// With no output directory the dialog starts in the current directory, which
// then stays in memory; the flag and the output beside the input stay.
TEST_F(EncodeJobTest, EmptyOutputDirectoryIsFilledWithTheCurrentDirectory) {
  ASSERT_EQ(::mkdir(Path("in").c_str(), 0700), 0);
  std::string input = Put("in/PHOTO.JPG", "abc");
  std::string cwd = platform::CurrentDirectory();
  EXPECT_TRUE(EncodeFile(input.c_str()));
  ASSERT_EQ(host->fileDialogs.size(), 1u);
  EXPECT_EQ(host->fileDialogs[0].initialDir, cwd);
  EXPECT_STREQ(appState.encOutputDir, cwd.c_str());
  EXPECT_EQ(appState.encOutputDirEmpty, 1);
  EXPECT_TRUE(Exists(Path("in/PHOTO.B64")));

  // A long current directory is held whole: cut short it names another one.
  std::string deep = dir->path();
  while (deep.size() <= 300) {
    deep += "/" + std::string(40, 'd');
    ASSERT_EQ(::mkdir(deep.c_str(), 0700), 0);
  }
  ASSERT_TRUE(platform::SetCurrentDirectory(deep.c_str()));
  appState.encOutputDir[0] = 0;
  EXPECT_TRUE(EncodeFile(input.c_str()));
  EXPECT_EQ(std::string(appState.encOutputDir), deep);
}

TEST_F(EncodeJobTest, EncodeAsDialogIsAskedWithTheseFields) {
  std::string input = Put("PHOTO.JPG", "abc");
  CopyWhole(appState.encOutputDir, dir->path().c_str(), kPathSize);
  appState.encOutputDirEmpty = 0;
  EXPECT_TRUE(EncodeFile(input.c_str()));
  ASSERT_EQ(host->fileDialogs.size(), 1u);
  const auto& d = host->fileDialogs[0];
  EXPECT_TRUE(d.save);
  EXPECT_EQ(d.lStructSize, sizeof(OPENFILENAME));
  EXPECT_EQ(d.hwndOwner, window);
  // The string table's list with each '|' turned into a NUL.
  static const char kFilter[] = "Base64 Encoded Files(*.B64)\0*.b64\0Text Files(*.TXT)\0*.txt\0"
                                "All Files(*.*)\0*.*\0";  // and the literal's own NUL
  EXPECT_EQ(d.filter, std::string(kFilter, sizeof kFilter));
  EXPECT_EQ(d.nFilterIndex, 1u);
  EXPECT_EQ(d.file, "PHOTO.B64");
  EXPECT_GE(d.nMaxFile, static_cast<DWORD>(kPathSize));
  EXPECT_FALSE(d.hasFileTitle);
  EXPECT_EQ(d.initialDir, dir->path());
  EXPECT_EQ(d.title, "Encode As");
  EXPECT_EQ(d.flags, OFN_PATHMUSTEXIST);
  EXPECT_EQ(host->messageBoxes.size(), 0u);
}

TEST_F(EncodeJobTest, PathChosenInTheDialogIsWrittenAndCancelKeepsTheDefault) {
  ASSERT_EQ(::mkdir(Path("sub").c_str(), 0700), 0);
  std::string input = Put("PHOTO.JPG", "abc");
  host->AnswerFileDialog(Path("sub/mail.txt"));
  EXPECT_TRUE(EncodeFile(input.c_str()));
  EXPECT_EQ(BodyOf(ReadFile(Path("sub/mail.txt"))), "YWJj\r\n");
  EXPECT_EQ(Listing(), Names({"PHOTO.JPG", "sub"}));

  host->CancelFileDialog();
  EXPECT_TRUE(EncodeFile(input.c_str()));
  EXPECT_EQ(Listing(), Names({"PHOTO.B64", "PHOTO.JPG", "sub"}));
  // An existing file is replaced without a question.
  WriteFile(Path("PHOTO.B64"), "old");
  EXPECT_TRUE(EncodeFile(input.c_str()));
  EXPECT_EQ(BodyOf(ReadFile(Path("PHOTO.B64"))), "YWJj\r\n");
  EXPECT_EQ(host->messageBoxes.size(), 0u);
}

// A run that keeps existing files replaces none: not the file at the
// encoded file's name, not one made there while it is written, not the
// input chosen in the dialog. The encoded file takes the next free name
// in the long form, cut at a character to keep within 255 bytes, and the
// host is told that name.
TEST_F(EncodeJobTest, WithKeepExistingATakenNameIsKeptAndTheOutputNumbered) {
  const std::string umlauts = [] {
    std::string s;
    for (int i = 0; i < 124; ++i) s += "\xC3\xA4";  // 248 bytes
    return s;
  }();
  struct Case {
    const char* label;
    std::string input;
    std::vector<std::string> existing;
    std::string answer;  // the dialog's answer, relative; "" cancels
    bool madeMeanwhile;  // the proposed name is taken while the file is written
    std::string written;
  } cases[] = {
      {"taken", "PHOTO.JPG", {"PHOTO.B64"}, "", false, "PHOTO (2).B64"},
      {"the next taken too", "PHOTO.JPG", {"PHOTO.B64", "PHOTO (2).B64"}, "", false, "PHOTO (3).B64"},
      {"made while written", "SCAN.TIF", {}, "", true, "SCAN (2).B64"},
      {"the input chosen", "PHOTO.JPG", {}, "PHOTO.JPG", false, "PHOTO (2).JPG"},
      {"a name of 255 bytes", umlauts + ".JPG", {umlauts + ".B64"}, "", false,
       umlauts.substr(0, 246) + " (2).B64"},
  };
  appState.keepExisting = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testing_support::ScratchDir scratch;
    const std::string input = scratch / c.input;
    const std::string bytes = RandomBytes(c.madeMeanwhile ? 1 << 20 : 100, 4);
    WriteFile(input, bytes);
    for (const std::string& name : c.existing) WriteFile(scratch / name, "the user's " + name);
    if (!c.answer.empty()) host->AnswerFileDialog(scratch / c.answer);
    const std::string proposed = scratch / (c.input.substr(0, c.input.rfind('.')) + ".B64");
    bool made = false;
    if (c.madeMeanwhile) {
      host->AtPoll(host->polls + 5, [&] {
        WriteFile(proposed, "made meanwhile");
        made = appState.encodeOut != nullptr;
      });
    }
    host->outputsInPlace.clear();
    EXPECT_TRUE(EncodeFile(input.c_str()));
    EXPECT_EQ(made, c.madeMeanwhile);
    EXPECT_EQ(host->outputsInPlace, std::vector<std::string>{scratch / c.written});
    EXPECT_TRUE(testing_support::RunCommand("tr -d '\\r' | base64 -d", BodyOf(ReadFile(scratch / c.written))) == bytes);
    EXPECT_EQ(ReadFile(input), bytes);
    for (const std::string& name : c.existing) EXPECT_EQ(ReadFile(scratch / name), "the user's " + name);
    if (c.madeMeanwhile) {
      EXPECT_EQ(ReadFile(proposed), "made meanwhile");
    }
    std::vector<std::string> listing = c.existing;
    listing.push_back(c.input);
    listing.push_back(c.written);
    if (c.madeMeanwhile) listing.push_back(proposed.substr(scratch.path().size() + 1));
    std::sort(listing.begin(), listing.end());
    listing.erase(std::unique(listing.begin(), listing.end()), listing.end());
    EXPECT_EQ(ListDir(scratch.path()), listing);
  }
  EXPECT_TRUE(host->messageBoxes.empty());
}

TEST_F(EncodeJobTest, TitleNamesTheInputWhileTheFileIsWritten) {
  std::vector<std::string> during;
  host->AtPoll(1, [&] { during.push_back(appState.titleText); });
  std::string input = Put("Photo.JPG", RandomBytes(500, 1));
  host->titles.clear();
  EXPECT_TRUE(EncodeFile(input.c_str()));
  EXPECT_EQ(during, Names({"encoding Photo.JPG"}));
  EXPECT_EQ(host->titles, Names({"encoding Photo.JPG", "Ondrix"}));
  EXPECT_STREQ(appState.titleText, "Ondrix");
  EXPECT_EQ(appState.jobBusy, 0);
}

// ---- Endings ----

class EncodeFailureTest : public EncodeTest {
 protected:
  // The job ended early with one message box: the text, the path concerned as
  // its caption, OK and Cancel, and no owner.
  void ExpectMessage(const std::string& text, const std::string& caption) {
    ASSERT_EQ(host->messageBoxes.size(), 1u);
    EXPECT_EQ(host->messageBoxes[0].text, text);
    EXPECT_EQ(host->messageBoxes[0].caption, caption);
    EXPECT_EQ(host->messageBoxes[0].flags, MB_OKCANCEL);
    ExpectEndedEarly();
  }
  void ExpectEndedEarly() {
    EXPECT_EQ(appState.jobBusy, 0);
    EXPECT_EQ(appState.encodeIn, nullptr);
    EXPECT_EQ(appState.encodeOut, nullptr);
    EXPECT_EQ(appState.progressSteps, 0);
    EXPECT_STREQ(appState.titleText, host->titles.empty() ? "" : "Ondrix");
  }
};

TEST_F(EncodeFailureTest, MissingInputIsReportedWithoutADialog) {
  std::string input = Path("GONE.JPG");
  EXPECT_FALSE(EncodeFile(input.c_str()));
  ExpectMessage("Can't Open Input File", input);
  EXPECT_EQ(host->fileDialogs.size(), 0u);
  EXPECT_EQ(host->titles.size(), 0u);
  EXPECT_EQ(Listing(), Names({}));
}

TEST_F(EncodeFailureTest, OutputThatCannotBeOpenedEndsTheJobAndANewOneCanStart) {
  std::string input = Put("PHOTO.JPG", "abc");
  appState.stepCounter = 7;
  appState.bytesPerStep = 9;
  appState.encOutputDirEmpty = 0;
  CopyWhole(appState.encOutputDir, Path("missing").c_str(), kPathSize);
  EXPECT_FALSE(EncodeFile(input.c_str()));
  ExpectMessage("Can't Open Output File", Path("missing/PHOTO.B64"));
  EXPECT_EQ(host->titles.size(), 0u);
  // Left as before the job.
  EXPECT_EQ(appState.stepCounter, 7u);
  EXPECT_EQ(appState.bytesPerStep, 9u);
  EXPECT_EQ(Listing(), Names({"PHOTO.JPG"}));

  appState.encOutputDirEmpty = 1;
  EXPECT_TRUE(EncodeFile(input.c_str()));
  EXPECT_EQ(Listing(), Names({"PHOTO.B64", "PHOTO.JPG"}));
}

TEST_F(EncodeFailureTest, FilterThatCannotBeLoadedEndsTheJobSilently) {
  std::string input = Put("PHOTO.JPG", "abc");
  static const platform::ResourceModule kNoStrings{};  // the next case registers the real ones again
  platform::RegisterResourceModule(appState.hInstance, &kNoStrings);
  EXPECT_FALSE(EncodeFile(input.c_str()));
  EXPECT_EQ(host->messageBoxes.size(), 0u);
  EXPECT_EQ(host->fileDialogs.size(), 0u);
  ExpectEndedEarly();
  EXPECT_EQ(Listing(), Names({"PHOTO.JPG"}));
}

// An output that names the input, however it is spelt, is refused before
// anything is written: the input stays as it was.
TEST_F(EncodeFailureTest, OutputThatNamesTheInputIsRefused) {
  ASSERT_EQ(::mkdir(Path("in").c_str(), 0700), 0);
  const std::string original = "the input";
  struct Case {
    const char* label;
    std::string input;      // as given to the job
    std::string answer;     // the dialog's answer; "" cancels
    std::string refused;    // the caption: the output path
  } cases[] = {
      {"the default output of a .B64 input", Path("PART.B64"), "", Path("PART.B64")},
      {"chosen in the dialog", Path("PHOTO.JPG"), Path("PHOTO.JPG"), Path("PHOTO.JPG")},
      {"another name of the same file", Path("PHOTO.JPG"), Path("LINK.TXT"), Path("LINK.TXT")},
      // The dialog makes the chosen file's directory current: a relative
      // input must still be recognised there.
      {"a relative input", "in/PHOTO.JPG", Path("in/PHOTO.JPG"), Path("in/PHOTO.JPG")},
  };
  WriteFile(Path("PART.B64"), original);
  WriteFile(Path("PHOTO.JPG"), original);
  WriteFile(Path("in/PHOTO.JPG"), original);
  ASSERT_EQ(::link(Path("PHOTO.JPG").c_str(), Path("LINK.TXT").c_str()), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    platform::SetCurrentDirectory(dir->path().c_str());
    host->messageBoxes.clear();
    if (!c.answer.empty()) host->AnswerFileDialog(c.answer);
    EXPECT_FALSE(EncodeFile(c.input.c_str()));
    ExpectMessage("Can't Overwrite Input File", c.refused);
    EXPECT_EQ(ReadFile(platform::JoinPath(dir->path(), c.input)), original);
  }
  EXPECT_EQ(Listing(), Names({"LINK.TXT", "PART.B64", "PHOTO.JPG", "in"}));
  EXPECT_EQ(ListDir(Path("in")), Names({"PHOTO.JPG"}));
}

TEST_F(EncodeFailureTest, SameNameInAnotherDirectoryIsNotTheInput) {
  ASSERT_EQ(::mkdir(Path("in").c_str(), 0700), 0);
  Put("PHOTO.JPG", "abc");
  Put("in/PHOTO.JPG", "other");
  host->AnswerFileDialog(Path("in/PHOTO.JPG"));
  EXPECT_TRUE(EncodeFile("PHOTO.JPG"));
  EXPECT_EQ(BodyOf(ReadFile(Path("in/PHOTO.JPG"))), "YWJj\r\n");
  EXPECT_EQ(ReadFile(Path("PHOTO.JPG")), "abc");
}

// A read error loses data: nothing is left under the output name, and an
// existing file of that name survives.
TEST_F(EncodeFailureTest, ReadErrorIsReportedAndLeavesNoOutput) {
  // /proc/self/mem is a regular file whose first read fails.
  appState.encOutputDirEmpty = 0;
  CopyWhole(appState.encOutputDir, dir->path().c_str(), kPathSize);
  EXPECT_FALSE(EncodeFile("/proc/self/mem"));
  ExpectMessage("Can't Read Input File", "/proc/self/mem");
  EXPECT_EQ(host->titles, Names({"encoding mem", "Ondrix"}));
  EXPECT_EQ(Listing(), Names({}));

  // A read that fails in the middle of the body.
  host->messageBoxes.clear();
  std::string input = Put("DATA.BIN", RandomBytes(600000, 9));
  WriteFile(Path("DATA.B64"), "old");
  host->AtPoll(1000, [] {
    platform::FailNextReadForTests(appState.encodeIn);
  });
  EXPECT_FALSE(EncodeFile(input.c_str()));
  ExpectMessage("Can't Read Input File", input);
  EXPECT_EQ(ReadFile(Path("DATA.B64")), "old");
  EXPECT_EQ(Listing(), Names({"DATA.B64", "DATA.BIN"}));
}

// A full disk, played by a file size limit.
TEST_F(EncodeFailureTest, WriteErrorIsReportedAndLeavesTheOldFile) {
  std::string input = Put("DATA.BIN", RandomBytes(400000, 8));
  WriteFile(Path("DATA.B64"), "old");
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 100000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  bool written = EncodeFile(input.c_str());
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(written);
  ExpectMessage("Can't Write Output File", Path("DATA.B64"));
  EXPECT_EQ(host->titles, Names({"encoding DATA.BIN", "Ondrix"}));
  EXPECT_EQ(ReadFile(Path("DATA.B64")), "old");
  EXPECT_EQ(Listing(), Names({"DATA.B64", "DATA.BIN"}));
}

}  // namespace
}  // namespace encoder_tests
