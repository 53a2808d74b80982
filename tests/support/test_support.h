// Shared ground for the tests: a clean layer and state per case, a scratch
// directory, and small file helpers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/hosts/scripted/scripted_host.h"
#include "platform/testing.h"

namespace testing_support {

// A fresh scratch directory under the system's temporary directory, removed
// with everything in it when the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);
// Names in a directory, sorted; hidden names included.
std::vector<std::string> ListDir(const std::string& path);
// Deterministic pseudo-random bytes.
std::string RandomBytes(std::size_t n, unsigned seed);
// Lines of a settings file that no reader takes for a section or an entry,
// `size` bytes of them.
std::string JunkSettingsLines(std::size_t size);

// Runs a shell command with `input` on its standard input; gives its output.
std::string RunCommand(const std::string& command, const std::string& input, int* exitCode = nullptr);

// Base class of test cases that run application code: each case starts from
// the state of start-up (every field 0), a clean layer with the resources
// registered, a scripted host, and the current directory in a scratch dir.
class AppTest : public ::testing::Test {
 public:
  // The names in the scratch directory, which is the current directory.
  std::vector<std::string> Listing() const { return ListDir(dir->path()); }
  // The texts and the captions of the message boxes shown so far, in order.
  std::vector<std::string> BoxTexts() const;
  std::vector<std::string> BoxCaptions() const;

 protected:
  void SetUp() override;
  void TearDown() override;
  // Registers a main window like the program's (class "B64WIN", of its size)
  // with a window procedure that handles nothing, unless `proc` is given.
  HWND MakeMainWindow(WNDPROC_T proc = nullptr);

  // The handle the application's resources are registered for (AppState's).
  const HINSTANCE instance = MakeInstanceHandle(1);
  std::unique_ptr<ScratchDir> dir;
  std::unique_ptr<platform::ScriptedHost> host;
  std::string savedCwd;
};

}  // namespace testing_support
