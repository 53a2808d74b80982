// The manual page against the built program: man reads it without a warning,
// it names every option the program's usage lists, and its settings are
// exactly the sections and keys the program writes to its settings file.
#include <cctype>
#include <set>
#include <sstream>

#include "tests/console/console_fixture.h"

namespace {

using console_testing::Contains;
using console_testing::Quote;
using testing_support::ReadFile;
using testing_support::RunCommand;

// The page's source lines from `.SH NAME` up to the next section heading,
// with the roff escape of a minus sign undone.
std::vector<std::string> Section(const std::string& page, const std::string& name) {
  std::vector<std::string> lines;
  std::istringstream in(page);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(".SH ", 0) == 0) {
      inside = line == ".SH " + name || line == ".SH \"" + name + "\"";
      continue;
    }
    if (!inside) continue;
    for (std::size_t at = line.find("\\-"); at != std::string::npos; at = line.find("\\-", at)) line.erase(at, 1);
    lines.push_back(line);
  }
  return lines;
}

// The words set in bold as the tag of each `.TP` item.
std::set<std::string> ItemTags(const std::vector<std::string>& lines) {
  std::set<std::string> tags;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i] != ".TP") continue;
    std::istringstream words(lines[i + 1]);
    std::string word;
    words >> word;  // the macro: .B or .BR
    while (words >> word) {
      if (word.back() == ',') word.pop_back();
      if (word != "\",\"") tags.insert(word);
    }
  }
  return tags;
}

class ManualPageTest : public console_testing::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    page = ReadFile(ONDRIX_MANUAL_PAGE);
    ASSERT_FALSE(page.empty()) << ONDRIX_MANUAL_PAGE;
  }
  std::string page;
};

TEST_F(ManualPageTest, ManReadsItWithoutAWarning) {
  int rc = -1;
  RunCommand("command -v man >/dev/null", "", &rc);
  if (rc != 0) GTEST_SKIP() << "man is not installed";
  std::string warnings =
      RunCommand("MANWIDTH=80 man --warnings -E UTF-8 -l " + Quote(ONDRIX_MANUAL_PAGE) + " 2>&1 >/dev/null", "", &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(warnings, "");
}

// Every option the usage names, each word of it, is an item of OPTIONS.
TEST_F(ManualPageTest, NamesEveryOptionOfTheUsage) {
  std::string usage = RunCommand(InWork() + Quote(program) + " --help", "", &exitCode);
  ASSERT_EQ(exitCode, 0);
  // Each word that begins with '-' and a letter, without a comma after it.
  std::set<std::string> options;
  std::istringstream words(usage);
  for (std::string word; words >> word;) {
    if (!word.empty() && word.back() == ',') word.pop_back();
    word = word.substr(0, word.find('='));  // --output-directory=DIR names the option
    std::size_t letter = word.find_first_not_of('-');
    if (letter >= 1 && letter <= 2 && std::isalpha(static_cast<unsigned char>(word[letter]))) options.insert(word);
  }
  ASSERT_FALSE(options.empty()) << usage;
  std::set<std::string> documented = ItemTags(Section(page, "OPTIONS"));
  for (const auto& o : options) EXPECT_TRUE(documented.count(o)) << o << " is not an item of OPTIONS";
}

// The program writes every key it reads as its commands change it; the page
// lists the same sections and keys, no more and no fewer.
TEST_F(ManualPageTest, SettingsAreTheKeysTheProgramWrites) {
  std::string dir = work;
  dir.pop_back();
  RunCommand(InWork() + Quote(program) + " --commands 2>/dev/null",
             "auto close\nauto decode\nlong names\ndirectories decoding\n" + dir + "\n" + dir +
                 "\ndirectories encoding\n" + dir + "\n" + dir + "\nquit\n",
             &exitCode);
  ASSERT_EQ(exitCode, 0);
  std::string ini = ReadFile(home.path() + "/.config/ondrix.ini");
  std::set<std::string> sections, keys;
  std::istringstream in(ini);
  for (std::string line; std::getline(in, line);) {
    if (line.size() > 2 && line.front() == '[') sections.insert(line);
    else if (line.find('=') != std::string::npos) keys.insert(line.substr(0, line.find('=')));
  }
  ASSERT_EQ(sections.size(), 2u) << ini;  // both dialogs and the toggles were written
  std::vector<std::string> settings = Section(page, "SETTINGS");
  std::string text;
  for (const auto& l : settings) text += l + "\n";
  for (const auto& s : sections) EXPECT_TRUE(Contains(text, ".BR " + s)) << s << " is not named in SETTINGS";
  EXPECT_EQ(ItemTags(settings), keys) << ini;
}

}  // namespace
