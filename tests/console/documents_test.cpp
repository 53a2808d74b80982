// The documents of the command line against the program: --help, the manual
// page, the README and both shell completions name one set of options, and
// the console's commands listed in the README and the manual page are the
// menu's items with their numbers.
#include <cctype>
#include <map>
// GCC 12 warns, wrongly, of a member left uninitialized inside std::regex's
// own automaton when it builds with the sanitizers, a false alarm of that
// compiler.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#include <set>
#include <sstream>

#include "platform/hosts/console/console_internal.h"
#include "shell/shell.h"
#include "tests/console/console_fixture.h"

namespace {

using console_testing::Quote;
using testing_support::ReadFile;
using testing_support::RunCommand;

const std::string kSource = ONDRIX_SOURCE_DIR;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string TrimmedStart(const std::string& s) {
  std::size_t at = s.find_first_not_of(" \t");
  return at == std::string::npos ? "" : s.substr(at);
}

// Every option named in `text`: one or two dashes at a word's start, a
// letter, then letters, digits and dashes ("--output-directory=DIR" names
// --output-directory, "{-d+," names -d; "-" and "-/" name none).
std::set<std::string> OptionWords(const std::string& text) {
  std::set<std::string> words;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '-') continue;
    if (i > 0 && (std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '-' || text[i - 1] == '_'))
      continue;
    std::size_t j = i + (i + 1 < text.size() && text[i + 1] == '-' ? 2 : 1);
    if (j >= text.size() || !std::isalpha(static_cast<unsigned char>(text[j]))) continue;
    std::size_t end = j;
    while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '-')) ++end;
    words.insert(text.substr(i, end - i));
    i = end - 1;
  }
  return words;
}

// --help: the option column of each line that starts with an option.
std::set<std::string> UsageOptions(const std::string& usage) {
  std::set<std::string> options;
  for (const std::string& line : Lines(usage)) {
    std::string text = TrimmedStart(line);
    if (text.empty() || text[0] != '-') continue;
    for (const auto& o : OptionWords(text.substr(0, text.find("  ")))) options.insert(o);
  }
  return options;
}

// A roff source line as it reads: `\-` a dash, no font changes.
std::string Unroffed(std::string line) {
  for (std::size_t at = line.find("\\-"); at != std::string::npos; at = line.find("\\-", at)) line.erase(at, 1);
  static const std::regex kFont(R"(\\f[BIRP])");
  return std::regex_replace(line, kFont, "");
}

// The lines of the manual page's section `name`, as they read.
std::vector<std::string> PageSection(const std::string& page, const std::string& name) {
  std::vector<std::string> lines;
  bool inside = false;
  for (const std::string& line : Lines(page)) {
    if (line.rfind(".SH ", 0) == 0) {
      inside = line == ".SH " + name || line == ".SH \"" + name + "\"";
      continue;
    }
    if (inside) lines.push_back(Unroffed(line));
  }
  return lines;
}

// The manual page: the tag of each item of OPTIONS.
std::set<std::string> PageOptions(const std::string& page) {
  std::set<std::string> options;
  std::vector<std::string> lines = PageSection(page, "OPTIONS");
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i] == ".TP")
      for (const auto& o : OptionWords(lines[i + 1])) options.insert(o);
  return options;
}

// The README: the head of each item of its Options section ("- `-l`,
// `--list`: ..."), up to the colon that ends it.
std::set<std::string> ReadmeOptions(const std::string& readme) {
  std::set<std::string> options;
  bool inside = false;
  for (const std::string& line : Lines(readme)) {
    if (line.rfind("#", 0) == 0) {
      inside = line == "### Options";
      continue;
    }
    if (!inside || line.rfind("- `", 0) != 0) continue;
    for (const auto& o : OptionWords(line.substr(2, line.find("`: ")))) options.insert(o);
  }
  return options;
}

// The bash completion: what it offers for a lone "-", asked as bash asks
// the function `complete -p` names.
std::set<std::string> BashOptions(int* status) {
  std::string script = "source " + Quote(kSource + "/completions/ondrix.bash") +
                       " && f=$(complete -p ondrix | sed -n 's/.*-F \\([^ ]*\\).*/\\1/p')"
                       " && COMP_WORDS=(ondrix -) COMP_CWORD=1 COMP_LINE='ondrix -' COMP_POINT=8"
                       " && \"$f\" ondrix - ondrix 2>/dev/null && printf '%s\\n' \"${COMPREPLY[@]}\"";
  std::string offered = RunCommand("bash --norc --noprofile -c " + Quote(script), "", status);
  std::set<std::string> options;
  for (const std::string& line : Lines(offered)) options.insert(line);
  return options;
}

// The zsh completion: the options handed to _arguments (the lines that
// start with a quote or a brace), their descriptions in brackets left out.
std::set<std::string> ZshOptions(const std::string& completion) {
  static const std::regex kDescription(R"(\[[^\]]*\])");
  std::set<std::string> options;
  for (const std::string& line : Lines(completion)) {
    std::string text = TrimmedStart(line);
    if (text.empty() || (text[0] != '\'' && text[0] != '{')) continue;
    for (const auto& o : OptionWords(std::regex_replace(text, kDescription, ""))) options.insert(o);
  }
  return options;
}

std::set<std::string> Long(const std::set<std::string>& options) {
  std::set<std::string> out;
  for (const auto& o : options)
    if (o.rfind("--", 0) == 0) out.insert(o);
  return out;
}
std::set<std::string> Short(const std::set<std::string>& options) {
  std::set<std::string> out;
  for (const auto& o : options)
    if (o.rfind("--", 0) != 0) out.insert(o);
  return out;
}

std::string Shown(const std::set<std::string>& options) {
  std::string s;
  for (const auto& o : options) s += (s.empty() ? "" : " ") + o;
  return s;
}

TEST(DocumentsTest, NameTheOptionsOfTheUsage) {
  std::set<std::string> usage = UsageOptions(UsageText());
  ASSERT_TRUE(usage.count("--output-directory") && usage.count("-d")) << Shown(usage);
  int status = -1;
  std::set<std::string> bash = BashOptions(&status);
  ASSERT_EQ(status, 0);
  const std::pair<const char*, std::set<std::string>> documents[] = {
      {"docs/ondrix.1", PageOptions(ReadFile(kSource + "/docs/ondrix.1"))},
      {"README.md", ReadmeOptions(ReadFile(kSource + "/README.md"))},
      {"completions/ondrix.bash", bash},
      {"completions/_ondrix", ZshOptions(ReadFile(kSource + "/completions/_ondrix"))},
  };
  for (const auto& [name, options] : documents) {
    EXPECT_EQ(Shown(Long(options)), Shown(Long(usage))) << name << ": the long options differ from --help's";
    EXPECT_EQ(Shown(Short(options)), Shown(Short(usage))) << name << ": the short options differ from --help's";
  }
}

class DocumentedCommandsTest : public console_testing::ConsoleTest {};

// The console's own list of commands ("  auto close [off]   3005"), as a
// name for each number.
std::map<std::string, std::string> ListedCommands(const std::string& list) {
  static const std::regex kItem(R"(^  (.+?)(?: \[(?:on|off)\])? +(\d+)$)");
  std::map<std::string, std::string> commands;
  for (const std::string& line : Lines(list)) {
    std::smatch m;
    if (std::regex_match(line, m, kItem)) commands[m[1]] = m[2];
  }
  return commands;
}

// Each match of `pattern` (a name, then a number) in `text`.
std::map<std::string, std::string> Pairs(const std::string& text, const std::regex& pattern) {
  std::map<std::string, std::string> pairs;
  for (std::sregex_iterator m(text.begin(), text.end(), pattern), end; m != end; ++m) pairs[(*m)[1]] = (*m)[2];
  return pairs;
}

std::string Shown(const std::map<std::string, std::string>& commands) {
  std::string s;
  for (const auto& [name, id] : commands) s += name + " (" + id + ")\n";
  return s;
}

// The README ("`auto close` (3005)", a name may be broken over two lines)
// and the manual page's COMMANDS (`.BR "auto close " (3005),`) list every
// command of the menu with its number, and no other.
TEST_F(DocumentedCommandsTest, AreTheMenusItemsWithTheirNumbers) {
  HWND h = MakeMainWindow(WNDPROC);
  std::map<std::string, std::string> menu = ListedCommands(platform::console::CommandList(platform::MenuOf(h)));
  ASSERT_EQ(menu.count("directories decoding"), 1u) << Shown(menu);

  std::string readme = ReadFile(kSource + "/README.md");
  for (char& c : readme)
    if (c == '\n') c = ' ';
  std::map<std::string, std::string> inReadme = Pairs(readme, std::regex(R"(`([a-z][a-z ]*)` +\((\d+)\))"));
  EXPECT_EQ(Shown(inReadme), Shown(menu)) << "README.md";

  std::string commands;
  for (const auto& line : PageSection(ReadFile(kSource + "/docs/ondrix.1"), "COMMANDS")) commands += line + "\n";
  std::map<std::string, std::string> inPage = Pairs(commands, std::regex(R"re(\.BR "([^"]+) " \((\d+)\))re"));
  EXPECT_EQ(Shown(inPage), Shown(menu)) << "docs/ondrix.1";
}

}  // namespace
