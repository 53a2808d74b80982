// Where the Open dialogs start: the input directories follow the last file
// chosen or dropped while the settings leave them empty, and stay put once a
// directory is set; none of this reaches the settings file until the
// Directories dialog writes it.
#include <sys/stat.h>

#include "tests/shell/shell_fixture.h"

namespace {

using shell_testing::Mail;
using shell_testing::ShellTest;
using testing_support::Exists;
using testing_support::WriteFile;

class InputDirsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    for (const char* d : {"a", "b", "c"}) ASSERT_EQ(::mkdir(Path(d).c_str(), 0700), 0);
    for (const char* f : {"a/m.txt", "b/m.txt", "c/m.txt"}) WriteFile(Path(f), Mail({{"x.bin", "x"}}));
    for (const char* f : {"a/p.jpg", "b/p.jpg", "c/p.jpg"}) WriteFile(Path(f), "picture");
  }
  std::vector<std::string> OpenDialogStarts() const {
    std::vector<std::string> starts;
    for (const auto& d : host->fileDialogs)
      if (!d.save) starts.push_back(d.initialDir);
    return starts;
  }
  void Decode(const char* file) {
    Command(IDM_DECODE);
    if (file) host->AnswerFileDialog(Path(file));
    else host->CancelFileDialog();
  }
  void Encode(const char* file) {
    Command(IDM_ENCODE);
    if (file) {
      host->AnswerFileDialog(Path(file));
      host->CancelFileDialog();  // Encode As: beside the input
    } else {
      host->CancelFileDialog();
    }
  }
  // The Directories dialog, OK or Cancel, with the texts it shows.
  void Directories(UINT id, int button) {
    Command(id);
    host->OnDialog([button](HWND dlg) { platform::HostDialogCommand(dlg, button); });
  }
};

TEST_F(InputDirsTest, DecodeDialogFollowsTheLastFileUntilTheDirectoriesDialogFixesIt) {
  WriteSettings("[Options]\nautodecode=1\n");
  Decode("a/m.txt");
  Decode("b/m.txt");
  Drop({Path("c/m.txt")});
  Decode(nullptr);
  Idle([this] { EXPECT_EQ(Settings(), "[Options]\nautodecode=1\n"); });  // nothing written yet
  Directories(IDM_DIRS_DECODING, IDOK);  // writes what it shows: the last file's directory
  Decode("a/m.txt");
  Decode(nullptr);
  EXPECT_EQ(Run(), 0);
  std::string cwd = dir->path();
  EXPECT_EQ(OpenDialogStarts(),
            (std::vector<std::string>{cwd, Dir() + "a/", Dir() + "c/", Dir() + "c/", Dir() + "c/"}));
  EXPECT_EQ(Settings(), "[Options]\nautodecode=1\n\n[Directories]\ndinputdir=" + Dir() + "c/\ndoutputdir=\n");
}

TEST_F(InputDirsTest, EncodeDialogFollowsTheLastFileAndRemembersItAfterTheJob) {
  Encode("a/p.jpg");
  Idle([this] { EXPECT_TRUE(Exists(Path("a/p.B64"))); });
  Encode("b/p.jpg");
  Drop({Path("c/p.jpg")});
  Encode(nullptr);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(OpenDialogStarts(), (std::vector<std::string>{dir->path(), Dir() + "a/", Dir() + "c/"}));
  EXPECT_FALSE(Exists(SettingsPath()));
}

TEST_F(InputDirsTest, DirectoryFromTheSettingsFileIsAlwaysTheStart) {
  WriteSettings("[Options]\nautodecode=1\n[Directories]\ndinputdir=" + Path("b") + "\neinputdir=" + Path("c") + "\n");
  Decode("a/m.txt");
  Drop({Path("c/m.txt")});
  Decode(nullptr);
  Encode("a/p.jpg");
  Encode(nullptr);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(OpenDialogStarts(), (std::vector<std::string>{Path("b"), Path("b"), Path("c"), Path("c")}));
}

TEST_F(InputDirsTest, CancelledDirectoriesDialogStillFixesADirectoryFilledInMemory) {
  Decode(nullptr);  // fills the input directory with the current one
  Directories(IDM_DIRS_DECODING, IDCANCEL);
  Idle([] { EXPECT_EQ(appState.decInputDirEmpty, 0); });
  Decode("a/m.txt");
  Decode(nullptr);
  EXPECT_EQ(Run(), 1);  // decoding a/m.txt showed a message
  std::string cwd = dir->path();
  EXPECT_EQ(OpenDialogStarts(), (std::vector<std::string>{cwd, cwd, cwd}));
  EXPECT_FALSE(Exists(SettingsPath()));
}

struct MarkCase {
  const char* name;
  const char* settings;
  bool autoCloseMarked, autoDecodeMarked, longNamesMarked;
};
// Cases are named by their name alone in test output.
void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }


class CheckMarkTest : public ShellTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(CheckMarkTest, OnlyTheValueOneShowsAMark) {
  WriteSettings(GetParam().settings);
  bool close = false, decode = false, longNames = false;
  Idle([&] {
    close = Checked(IDM_AUTOCLOSE);
    decode = Checked(IDM_AUTODECODE);
    longNames = Checked(IDM_LONGNAMES);
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(close, GetParam().autoCloseMarked);
  EXPECT_EQ(decode, GetParam().autoDecodeMarked);
  EXPECT_EQ(longNames, GetParam().longNamesMarked);
}

const MarkCase kMarkCases[] = {
    {"Zero", "[Options]\nautoclose=0\nautodecode=0\nlongnames=0\n", false, false, false},
    {"One", "[Options]\nautoclose=1\nautodecode=1\nlongnames=1\n", true, true, true},
    {"Two", "[Options]\nautoclose=2\nautodecode=2\nlongnames=2\n", false, false, false},
    // Long names absent from the file are on.
    {"Mixed", "[Options]\nautoclose=0\nautodecode=1\n", false, true, true},
    {"LongNamesAlone", "[Options]\nlongnames=1\n", false, false, true},
};
INSTANTIATE_TEST_SUITE_P(Cases, CheckMarkTest, ::testing::ValuesIn(kMarkCases),
                         [](const auto& info) { return std::string(info.param.name); });

class CheckMarkToggleTest : public ShellTest {};

TEST_F(CheckMarkToggleTest, MarksFollowTheToggles) {
  std::vector<bool> marks;
  Command(IDM_AUTOCLOSE);
  Idle([&] { marks.push_back(Checked(IDM_AUTOCLOSE)); });
  Command(IDM_AUTOCLOSE);
  Idle([&] { marks.push_back(Checked(IDM_AUTOCLOSE)); });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(marks, (std::vector<bool>{true, false}));
}

// Long names are on by default: the first toggle takes their mark alone off.
TEST_F(CheckMarkToggleTest, LongNamesHasAMarkOfItsOwn) {
  std::vector<bool> before, after;
  Idle([&] { before = {Checked(IDM_LONGNAMES), Checked(IDM_AUTOCLOSE), Checked(IDM_AUTODECODE)}; });
  Command(IDM_LONGNAMES);
  Idle([&] { after = {Checked(IDM_LONGNAMES), Checked(IDM_AUTOCLOSE), Checked(IDM_AUTODECODE)}; });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(before, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(after, (std::vector<bool>{false, false, false}));
  EXPECT_EQ(Settings(), "[Options]\nlongnames=0\n");
}

TEST_F(CheckMarkToggleTest, OpeningAnotherMenuSetsNoMarks) {
  WriteSettings("[Options]\nautoclose=1\n");
  Idle([] {
    HMENU other = LoadMenu(appState.hInstance, "B64WIN");
    SendMessage(appState.hMainWnd, WM_INITMENU, reinterpret_cast<WPARAM>(other), 0);
    EXPECT_EQ(GetMenuState(other, IDM_AUTOCLOSE, MF_BYCOMMAND), MF_UNCHECKED);
    EXPECT_EQ(GetMenuState(GetMenu(appState.hMainWnd), IDM_AUTOCLOSE, MF_BYCOMMAND), MF_UNCHECKED);
  });
  EXPECT_EQ(Run(), 0);
}

}  // namespace
