#include "tests/support/layer_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/app_name.h"
#include "platform/files.h"
#include "platform/help.h"
#include "tests/support/dir_names.h"

namespace testing_support {

ScratchDir::ScratchDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "ondrix-test-XXXXXX").string();
  // mkdtemp replaces the X's inside tmpl itself; on failure path_ stays empty, and the destructor
  // then removes nothing.
  char* made = ::mkdtemp(tmpl.data());
  path_ = made ? made : "";
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

ScopedConfigHome::ScopedConfigHome() {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  // Kept apart from old_, so that a variable set to empty text is not restored as unset.
  had_ = old != nullptr;
  if (old) old_ = old;
  ::setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
}

ScopedConfigHome::~ScopedConfigHome() {
  if (had_) ::setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
  else ::unsetenv("XDG_CONFIG_HOME");
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

std::vector<std::string> ListDir(const std::string& path) { return DirectoryNames(path); }

int OpenFilesIn(const std::string& dir) {
  int count = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
    if (!ec && target.size() > dir.size() + 1 && target.compare(0, dir.size() + 1, dir + "/") == 0) ++count;
  }
  return count;
}

std::string RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

std::string JunkSettingsLines(std::size_t size) {
  std::string junk;
  std::string line = "; " + std::string(60, 'x') + " \x01\xff not an entry\n";
  while (junk.size() + line.size() < size) junk += line;
  // Fills the last 1 to 79 bytes, newline included. For size 200, two 79-byte lines make 158, then
  // come 41 semicolons and the newline. The size must be at least 1.
  return junk + std::string(size - junk.size() - 1, ';') + "\n";
}

std::string RunCommand(const std::string& command, const std::string& input, int* exitCode) {
  ScratchDir tmp;
  WriteFile(tmp / "in", input);
  // The parentheses make the redirections cover the whole command, even a pipeline or a list.
  std::string full = "(" + command + ") < '" + tmp.path() + "/in' > '" + tmp.path() + "/out' 2>/dev/null";
  int rc = std::system(full.c_str());
  // A shell that did not exit normally gives -1.
  if (exitCode) *exitCode = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return ReadFile(tmp / "out");
}

void LayerFixture::SetUp() {
  platform::ResetLayerForTests();
  platform::SetApplicationName(start_.displayName, start_.programName);
  platform::SetHelpFilePlaces(start_.helpPlaces);
  if (start_.resources != nullptr) platform::RegisterResourceModule(instance, start_.resources);
  host = std::make_unique<platform::ScriptedHost>();
  dir = std::make_unique<ScratchDir>();
  savedCwd = platform::CurrentDirectory();
  platform::SetCurrentDirectory(dir->path().c_str());
}

void LayerFixture::TearDown() {
  // Leaves the scratch directory before dir.reset() deletes it.
  platform::SetCurrentDirectory(savedCwd.c_str());
  host.reset();
  dir.reset();
  platform::ResetLayerForTests();
}

std::vector<std::string> LayerFixture::BoxTexts() const {
  std::vector<std::string> texts;
  for (const auto& box : host->messageBoxes) texts.push_back(box.text);
  return texts;
}

std::vector<int> LayerFixture::BoxReasons() const {
  std::vector<int> reasons;
  for (const auto& box : host->messageBoxes) reasons.push_back(box.reason);
  return reasons;
}

std::vector<std::string> LayerFixture::BoxCaptions() const {
  std::vector<std::string> captions;
  for (const auto& box : host->messageBoxes) captions.push_back(box.caption);
  return captions;
}

}  // namespace testing_support
