// The shell completions in the shells themselves: bash and zsh, each at a
// pseudo-terminal, complete a typed line with Tab and run it; a stand-in
// for the program prints the words it was given.
#include <sys/stat.h>

// GCC 12 warns, wrongly, of a member left uninitialized inside std::regex's
// own automaton when it builds with the sanitizers, a false alarm of that
// compiler.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#include <sstream>

#include "tests/console/console_fixture.h"

namespace {

using console_testing::Quote;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::WriteFile;

const std::string kCompletions = std::string(ONDRIX_SOURCE_DIR) + "/completions";

struct Completed {
  const char* typed;  // after "ondrix ", then Tab
  const char* words;  // the words the line holds then, a folder's '/' left out
};

// In a work directory holding the folder "folder/" and the files
// "folio.eml" and "mail.eml".
const Completed kCases[] = {
    {"--ov", "--overwrite"},
    {"--short", "--short-names"},
    {"-d fol", "-d folder"},  // a directory only, not folio.eml
    {"--output-directory fol", "--output-directory folder"},
    {"--output-directory=fol", "--output-directory=folder"},
    {"mai", "mail.eml"},
    {"-q fol", "-q fol"},     // an input is a file or a folder: both begin so
    {"-- --ov", "-- --ov"},   // after "--" no option, and no file begins so
};

class CompletionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkdir(work.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((work + "folder").c_str(), 0700), 0);
    WriteFile(work + "folio.eml", "");
    WriteFile(work + "mail.eml", "");
  }

  // The path of `shell`, or "" when it is not installed.
  static std::string Shell(const std::string& shell) {
    int rc = -1;
    std::string path = RunCommand("command -v " + shell, "", &rc);
    while (!path.empty() && path.back() == '\n') path.pop_back();
    return rc == 0 ? path : "";
  }

  // Runs `shell` with `arguments` at a terminal in the work directory: it
  // is given `setup` (which defines the stand-in and the prompt "ready> "),
  // then each case's line with a Tab and Enter. Gives the words each run of
  // the stand-in printed.
  std::vector<std::string> Complete(const std::string& shell, const std::string& arguments,
                                    const std::string& setup) {
    std::string steps = "send " + setup + "\\r\nwait ready> \n";
    for (const auto& c : kCases) steps += std::string("send ondrix ") + c.typed + "\\t\nsend \\r\nwait <<\n";
    steps += "send exit\\r\n";
    std::string transcriptFile = home.path() + "/transcript";
    int rc = -1;
    RunCommand("cd " + Quote(work) + " && env -u ENV -u BASH_ENV HOME=" + Quote(home.path()) + " python3 " +
                   Quote(ONDRIX_PTY_SESSION) + " 200 - " + Quote(transcriptFile) + " " + Quote(shell) + " " +
                   arguments,
               steps, &rc);
    EXPECT_EQ(rc, 0) << "the session stopped before its end";
    std::string transcript = ReadFile(transcriptFile);
    std::vector<std::string> runs;
    static const std::regex kPrinted(">>([^<\r\n]*)<<");
    for (std::sregex_iterator m(transcript.begin(), transcript.end(), kPrinted), end; m != end; ++m) {
      std::string words, word;
      std::istringstream in((*m)[1].str());
      while (in >> word) {
        if (word.size() > 1 && word.back() == '/') word.pop_back();
        words += (words.empty() ? "" : " ") + word;
      }
      runs.push_back(words);
    }
    return runs;
  }

  testing_support::ScratchDir home;  // the shells' home, and the transcript
  std::string work = home.path() + "/work/";

  void ExpectEveryCase(const std::vector<std::string>& runs) {
    ASSERT_EQ(runs.size(), std::size(kCases));
    for (std::size_t i = 0; i < runs.size(); ++i)
      EXPECT_EQ(runs[i], kCases[i].words) << "ondrix " << kCases[i].typed << "<Tab>";
  }
};

// The stand-in prints its words between ">>" and "<<", which the typed line
// spells as escapes (each decoded once by pty_session.py, once by the shell)
// so that its echo never reads as a run.
TEST_F(CompletionTest, BashCompletesOptionsDirectoriesAndInputs) {
  std::string bash = Shell("bash");
  ASSERT_NE(bash, "");
  std::string file = kCompletions + "/ondrix.bash";
  int rc = -1;
  std::string registered = RunCommand(Quote(bash) + " --norc --noprofile -c " +
                                          Quote("source " + Quote(file) + " && complete -p ondrix"),
                                      "", &rc);
  ASSERT_EQ(rc, 0);
  EXPECT_TRUE(std::regex_search(registered, std::regex("^complete .*-F [^ ]+ ondrix\n$"))) << registered;
  ExpectEveryCase(Complete(bash, "--norc --noprofile -i",
                           "source " + Quote(file) +
                               "; ondrix() { printf '\\\\x3e\\\\x3e%s\\\\x3c\\\\x3c\\\\n' \"$*\"; }; PS1='ready> '"));
}

TEST_F(CompletionTest, ZshCompletesOptionsDirectoriesAndInputs) {
  std::string zsh = Shell("zsh");
  if (zsh.empty()) GTEST_SKIP() << "zsh is not installed, so its completion cannot be tried";
  std::string load = "fpath=(" + Quote(kCompletions) + " $fpath); autoload -Uz compinit; compinit -u -D";
  int rc = -1;
  std::string registered =
      RunCommand(Quote(zsh) + " -f -c " + Quote(load + "; print -r -- $_comps[ondrix]"), "", &rc);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(registered, "_ondrix\n");
  ExpectEveryCase(Complete(zsh, "-f -i",
                           load + "; ondrix() { print -r -- $'\\\\x3e\\\\x3e'\"$*\"$'\\\\x3c\\\\x3c' };"
                                  " PS1='ready> '"));
}

}  // namespace
