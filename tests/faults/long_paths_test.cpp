// Long paths: directory settings and paths are held whole up to the path
// limit, and a path longer than that is refused by its job, never cut short
// into a path that names another file or directory.
#include <sys/stat.h>

#include "tests/faults/fault_support.h"

namespace fault_testing {
namespace {

using shell_testing::Mail;

// The length of an encoded file's body: what follows its first empty line.
std::size_t BodyLength(const std::string& encoded) {
  std::size_t end = encoded.find("\r\n\r\n");
  return end == std::string::npos ? 0 : encoded.size() - end - 4;
}

// A directory `length` characters long under `base` (at least 2 longer),
// made with its parents. Its first 164 and 159 characters also name
// directories, as a cut there would find them.
std::string LongDirectory(const std::string& base, std::size_t length) {
  std::string dir = base;
  while (dir.size() < length) {
    std::size_t room = length - dir.size() - 1;
    dir += "/" + std::string(room > 150 ? 100 : room, static_cast<char>('a' + dir.size() % 26));
    EXPECT_EQ(::mkdir(dir.c_str(), 0700), 0) << dir;
  }
  for (std::size_t cut : {164u, 159u}) ::mkdir(dir.substr(0, cut).c_str(), 0700);
  return dir;
}

// A 300-character output directory of each job, read from the settings
// file, takes the job's output, not its parent nor a sibling named by its
// first characters.
TEST_F(FaultTest, LongOutputDirectoryIsUsedWhole) {
  std::string out = LongDirectory(dir->path(), 300);
  ASSERT_EQ(out.size(), 300u);
  std::string picture = RandomBytes(3000, 4);
  WriteFile(Path("mail.txt"), Mail({{"dots.png", picture}}));
  WriteFile(Path("photo.jpg"), picture);
  WriteSettings("[Options]\nautodecode=1\n[Directories]\ndoutputdir=" + out + "\neoutputdir=" + out + "\n");
  LoadSettings();
  Decode(Path("mail.txt"));
  host->CancelFileDialog();  // the Encode As dialog: the proposed path stays
  EXPECT_TRUE(Encode(Path("photo.jpg")));

  EXPECT_TRUE(host->messageBoxes.empty());
  EXPECT_TRUE(ReadFile(out + "/dots.png") == picture);
  EXPECT_EQ(BodyLength(ReadFile(out + "/photo.B64")), 4000u + 4000u / 72 * 2 + 2);
  EXPECT_EQ(ListDir(out).size(), 2u);
  for (std::size_t cut : {164u, 159u}) EXPECT_EQ(ListDir(out.substr(0, cut)).size(), 0u) << cut;
  EXPECT_EQ(ListDir(platform::DirectoryPart(out)).size(), 1u);  // only `out` itself
}

// A path of 5,000 characters from the command line or a drop is refused with
// the job's message; an existing file named by its first 4,095 characters
// (what a cut to the path limit would open) is left alone.
struct LongPathCase {
  const char* label;
  bool decode;
  bool dropped;
  const char* text;
};
void PrintTo(const LongPathCase& c, std::ostream* os) { *os << c.label; }

class LongPathTest : public FaultTest, public ::testing::WithParamInterface<LongPathCase> {};

TEST_P(LongPathTest, PathLongerThanTheLimitIsRefusedNotCut) {
  const LongPathCase& c = GetParam();
  std::string deep = LongDirectory(dir->path(), kPathSize - 202);
  std::string prefix = deep + "/" + std::string(kPathSize - 1 - deep.size() - 1 - 4, 'm') + ".txt";
  ASSERT_EQ(prefix.size(), static_cast<std::size_t>(kPathSize - 1));
  const std::string mail = Mail({{"dots.png", RandomBytes(500, 5)}});
  WriteFile(prefix, mail);
  std::string out = Path("out");
  ASSERT_EQ(::mkdir(out.c_str(), 0700), 0);
  WriteSettings("[Options]\nautodecode=1\n[Directories]\ndoutputdir=" + out + "\neoutputdir=" + out + "\n");
  std::string path = c.decode ? prefix + "/" + std::string(5000 - kPathSize - 4, 'z') + ".txt"
                              : prefix + std::string(5000 - kPathSize + 1, 'z');
  ASSERT_EQ(path.size(), 5000u);

  if (c.dropped) Drop({path});
  EXPECT_EQ(Run(c.dropped ? "" : path), 1);  // the run showed a message

  ASSERT_EQ(host->messageBoxes.size(), 1u);
  EXPECT_EQ(host->messageBoxes[0].text, c.text);
  EXPECT_EQ(host->messageBoxes[0].caption, path);
  EXPECT_EQ(host->messageBoxes[0].reason, 0);  // refused by the job before any system call
  EXPECT_TRUE(host->fileDialogs.empty());
  EXPECT_EQ(ListDir(out).size(), 0u);
  EXPECT_EQ(ListDir(deep).size(), 1u);  // the prefix file, nothing written beside it
  EXPECT_EQ(ReadFile(prefix), mail);
  ExpectIdle();
}

const LongPathCase kLongPathCases[] = {
    {"DecodeCommandLine", true, false, "Unable to Open Input File"},
    {"DecodeDropped", true, true, "Unable to Open Input File"},
    {"EncodeCommandLine", false, false, "Can't Open Input File"},
    {"EncodeDropped", false, true, "Can't Open Input File"},
};
INSTANTIATE_TEST_SUITE_P(Paths, LongPathTest, ::testing::ValuesIn(kLongPathCases),
                         [](const auto& info) { return std::string(info.param.label); });

// The Open dialog of Encode File checks only the directory, which may exist
// while the whole path is over the limit: the job refuses the path with its
// message instead of the dialog dropping it as if cancelled.
TEST_F(FaultTest, OpenDialogPathOverTheLimitIsRefusedByTheEncodeJob) {
  std::string deep = LongDirectory(dir->path(), kPathSize - 300);
  std::string path = deep + "/" + std::string(300, 'n');
  ASSERT_GE(path.size(), static_cast<std::size_t>(kPathSize));
  Command(IDM_ENCODE);
  host->AnswerFileDialog(path);
  EXPECT_EQ(Run(), 1);  // the run showed a message
  ASSERT_EQ(host->fileDialogs.size(), 1u);  // the Open dialog only: no Encode As
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Can't Open Input File"});
  EXPECT_EQ(BoxCaptions(), std::vector<std::string>{path});
  ExpectIdle();
}

// The Save As and Encode As dialogs check only the directory, which may
// exist while the path chosen is over the limit: the job refuses that output
// with its message, as one it cannot open, and writes nothing anywhere else.
TEST_F(FaultTest, OutputChosenOverTheLimitIsRefusedByTheJob) {
  std::string deep = LongDirectory(dir->path(), kPathSize - 300);
  std::string chosen = deep + "/" + std::string(300, 'n');
  ASSERT_GE(chosen.size(), static_cast<std::size_t>(kPathSize));
  WriteFile(Path("mail.txt"), Mail({{"dots.png", RandomBytes(500, 6)}}));
  WriteFile(Path("photo.jpg"), RandomBytes(500, 7));
  appState.autoDecode = 0;

  host->AnswerFileDialog(chosen);
  Decode(Path("mail.txt"));
  host->AnswerFileDialog(chosen);
  EXPECT_FALSE(Encode(Path("photo.jpg")));

  EXPECT_EQ(host->fileDialogs.size(), 2u);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Unable to Open Output File", "Can't Open Output File"}));
  EXPECT_EQ(BoxCaptions(), (std::vector<std::string>{chosen, chosen}));
  EXPECT_EQ(ListDir(deep).size(), 0u);
  EXPECT_FALSE(Exists(Path("dots.png")));
  EXPECT_FALSE(Exists(Path("photo.B64")));
  ExpectIdle();
}

}  // namespace
}  // namespace fault_testing
