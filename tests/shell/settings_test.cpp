// The seven settings: loaded at start-up, written back by the toggles and the
// Directories dialog, and the four flags computed from the texts in memory.
#include "tests/shell/shell_fixture.h"

namespace {

using shell_testing::ShellTest;
using testing_support::Exists;

struct LoadCase {
  const char* name;
  bool hasFile;
  std::string file;
  WORD autoClose, autoDecode;
  std::string decIn, decOut, encIn, encOut;
  WORD longNames = 1;  // names are kept whole unless the file asks for 8.3
};
// Cases are named by their name alone in test output.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }


class LoadSettingsTest : public ShellTest, public ::testing::WithParamInterface<LoadCase> {};
class SettingsTest : public ShellTest {};

TEST_P(LoadSettingsTest, FillsTheFieldsAndTheFlags) {
  const LoadCase& c = GetParam();
  if (c.hasFile) WriteSettings(c.file);
  LoadSettings();
  EXPECT_EQ(appState.autoClose, c.autoClose);
  EXPECT_EQ(appState.autoDecode, c.autoDecode);
  EXPECT_EQ(appState.longNames, c.longNames);
  EXPECT_EQ(std::string(appState.decInputDir), c.decIn);
  EXPECT_EQ(std::string(appState.decOutputDir), c.decOut);
  EXPECT_EQ(std::string(appState.encInputDir), c.encIn);
  EXPECT_EQ(std::string(appState.encOutputDir), c.encOut);
  EXPECT_EQ(appState.decInputDirEmpty, c.decIn.empty() ? 1 : 0);
  EXPECT_EQ(appState.decOutputDirEmpty, c.decOut.empty() ? 1 : 0);
  EXPECT_EQ(appState.encInputDirEmpty, c.encIn.empty() ? 1 : 0);
  EXPECT_EQ(appState.encOutputDirEmpty, c.encOut.empty() ? 1 : 0);
}

std::vector<LoadCase> LoadCases() {
  const std::string longDir = "/" + std::string(299, 'd');
  const std::string tooLong = "/" + std::string(kPathSize, 'd');
  return {
      {"NoFile", false, "", 0, 0, "", "", "", ""},
      {"EmptyFile", true, "", 0, 0, "", "", "", ""},
      {"Everything", true,
       "[Options]\nautoclose=1\nautodecode=1\nlongnames=1\n[Directories]\ndinputdir=/di\ndoutputdir=/do/\n"
       "einputdir=/ei\neoutputdir=/eo\n",
       1, 1, "/di", "/do/", "/ei", "/eo", 1},
      {"ShortNamesAsked", true, "[Options]\nlongnames=0\n", 0, 0, "", "", "", "", 0},
      {"HandEditedTwos", true, "[Options]\nautoclose=2\nautodecode=2\nlongnames=2\n", 2, 2, "", "", "", "", 2},
      // Held whole; one too long for a path is no setting, never cut.
      {"LongDirectoryHeldWhole", true, "[Directories]\neoutputdir=" + longDir + "\n", 0, 0, "", "", "", longDir},
      {"DirectoryTooLongForAPathIsNoSetting", true,
       "[Directories]\ndinputdir=" + tooLong + "\ndoutputdir=/do\n", 0, 0, "", "/do", "", ""},
      {"EmptyEntriesCountAsEmpty", true, "[Directories]\ndinputdir=\ndoutputdir=/do\n", 0, 0, "", "/do", "", ""},
  };
}
INSTANTIATE_TEST_SUITE_P(Cases, LoadSettingsTest, ::testing::ValuesIn(LoadCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, FirstToggleCreatesTheFileWithAnOptionsSection) {
  LoadSettings();
  EXPECT_FALSE(Exists(SettingsPath()));
  ToggleOption(OptionId::kAutoClose);
  EXPECT_EQ(appState.autoClose, 1);
  EXPECT_EQ(Settings(), "[Options]\nautoclose=1\n");
  ToggleOption(OptionId::kAutoDecode);
  ToggleOption(OptionId::kAutoClose);
  EXPECT_EQ(appState.autoClose, 0);
  EXPECT_EQ(appState.autoDecode, 1);
  EXPECT_EQ(Settings(), "[Options]\nautoclose=0\nautodecode=1\n");
  // Long names are on by default: the first toggle turns them off.
  EXPECT_EQ(appState.longNames, 1);
  ToggleOption(OptionId::kLongNames);
  EXPECT_EQ(appState.longNames, 0);
  EXPECT_EQ(Settings(), "[Options]\nautoclose=0\nautodecode=1\nlongnames=0\n");
  ToggleOption(OptionId::kLongNames);
  EXPECT_EQ(appState.longNames, 1);
  EXPECT_EQ(Settings(), "[Options]\nautoclose=0\nautodecode=1\nlongnames=1\n");
}

TEST_F(SettingsTest, ToggleLeavesAHandEditedValueAndWritesNothing) {
  const std::string file = "[Options]\nautoclose=2\nautodecode=7\nlongnames=3\n";
  WriteSettings(file);
  LoadSettings();
  ToggleOption(OptionId::kAutoClose);
  ToggleOption(OptionId::kAutoDecode);
  ToggleOption(OptionId::kLongNames);
  EXPECT_EQ(appState.longNames, 3);
  EXPECT_EQ(appState.autoClose, 2);
  EXPECT_EQ(appState.autoDecode, 7);
  EXPECT_EQ(Settings(), file);
}

TEST_F(SettingsTest, DirectoryPairIsStoredAndWrittenExactlyInputFirst) {
  SaveDirectoryPair(kDirModeDecoding, " /in ", "");
  EXPECT_STREQ(appState.decInputDir, " /in ");
  EXPECT_STREQ(appState.decOutputDir, "");
  EXPECT_EQ(Settings(), "[Directories]\ndinputdir=\" /in \"\ndoutputdir=\n");
  SaveDirectoryPair(kDirModeEncoding, "/ein", "/eout\\");
  EXPECT_STREQ(appState.encInputDir, "/ein");
  EXPECT_STREQ(appState.encOutputDir, "/eout\\");
  EXPECT_EQ(Settings(), "[Directories]\ndinputdir=\" /in \"\ndoutputdir=\neinputdir=/ein\neoutputdir=/eout\\\n");
  // The flags change only when they are refreshed.
  EXPECT_EQ(appState.encInputDirEmpty, 0);
  RefreshDirectoryFlags();
  EXPECT_EQ(appState.encInputDirEmpty, 0);
  EXPECT_EQ(appState.encOutputDirEmpty, 0);
  EXPECT_EQ(appState.decInputDirEmpty, 0);
  EXPECT_EQ(appState.decOutputDirEmpty, 1);
  // What was written is what the next start reads.
  ResetAppState();
  LoadSettings();
  EXPECT_STREQ(appState.decInputDir, " /in ");
  EXPECT_STREQ(appState.encOutputDir, "/eout\\");

  // A long directory goes to the file and comes back whole.
  const std::string longDir = "/" + std::string(150, 'a') + "/" + std::string(149, 'b');
  SaveDirectoryPair(kDirModeDecoding, "/in", longDir.c_str());
  EXPECT_EQ(std::string(appState.decOutputDir), longDir);
  ResetAppState();
  LoadSettings();
  EXPECT_EQ(std::string(appState.decOutputDir), longDir);
}

// An option that cannot be written keeps its old value, as the file does,
// and says so with the settings path as caption; directories the file did
// not take hold for the run and are said once.
TEST_F(SettingsTest, FailedSettingsWritesKeepTheOptionAndSaySo) {
  testing_support::WriteFile(*config / "file", "x");
  ::setenv("XDG_CONFIG_HOME", (*config / "file").c_str(), 1);
  ToggleOption(OptionId::kAutoDecode);
  EXPECT_EQ(appState.autoDecode, 0);
  ASSERT_EQ(host->messageBoxes.size(), 1u);
  EXPECT_EQ(host->messageBoxes[0].text, "Unable to Write Settings File");
  EXPECT_EQ(host->messageBoxes[0].caption, platform::ProfilePath(kSettingsFile));
  SaveDirectoryPair(kDirModeDecoding, "/in", "/out");
  EXPECT_STREQ(appState.decOutputDir, "/out");
  ASSERT_EQ(host->messageBoxes.size(), 2u);
  EXPECT_EQ(host->messageBoxes[1].text, "Unable to Write Settings File");
}

}  // namespace
