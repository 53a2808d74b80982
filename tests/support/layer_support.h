// Ground for tests that stand on the windowing layer alone: a scratch
// directory, small file helpers, commands run through the shell, and a
// fixture that starts each case from a clean layer with a scripted host.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/hosts/scripted/scripted_host.h"
#include "platform/resource.h"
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

// A scratch directory that is $XDG_CONFIG_HOME for as long as the object
// lives; the earlier value, or its absence, comes back when it goes.
class ScopedConfigHome {
 public:
  ScopedConfigHome();
  ~ScopedConfigHome();
  ScopedConfigHome(const ScopedConfigHome&) = delete;
  ScopedConfigHome& operator=(const ScopedConfigHome&) = delete;
  const std::string& path() const { return dir_.path(); }
  std::string operator/(const std::string& name) const { return dir_ / name; }

 private:
  ScratchDir dir_;
  bool had_ = false;
  std::string old_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);
// Names in a directory, sorted; hidden names included.
std::vector<std::string> ListDir(const std::string& path);
// The descriptors of this process open on files in the directory `dir`
// (absolute, no trailing '/'), unnamed ones included: those whose link under
// /proc/self/fd names a path in it.
int OpenFilesIn(const std::string& dir);
// Deterministic pseudo-random bytes.
std::string RandomBytes(std::size_t n, unsigned seed);
// Lines of a settings file that no reader takes for a section or an entry,
// `size` bytes of them.
std::string JunkSettingsLines(std::size_t size);

// Runs a shell command with `input` on its standard input; gives its output.
std::string RunCommand(const std::string& command, const std::string& input, int* exitCode = nullptr);

// What a program hands the layer at start-up, before it makes a host.
struct LayerStart {
  const char* displayName;
  const char* programName;
  std::vector<std::string> helpPlaces;
  const platform::ResourceModule* resources;  // registered for the fixture's `instance`
};

// Base class of test cases on the layer: each case starts from a clean layer
// handed the fixture's start-up, a scripted host, and the current directory
// in a scratch directory; it leaves the layer clean for the next.
class LayerFixture : public ::testing::Test {
 public:
  // The names in the scratch directory, which is the current directory.
  std::vector<std::string> Listing() const { return ListDir(dir->path()); }
  // The texts and the captions of the message boxes shown so far, in order.
  std::vector<std::string> BoxTexts() const;
  std::vector<std::string> BoxCaptions() const;
  // The system's reasons the boxes were given (0 for none), in order.
  std::vector<int> BoxReasons() const;

 protected:
  explicit LayerFixture(LayerStart start) : start_(std::move(start)) {}
  void SetUp() override;
  void TearDown() override;

  // The handle the start-up's resources are registered for.
  const HINSTANCE instance = MakeInstanceHandle(1);
  std::unique_ptr<ScratchDir> dir;
  std::unique_ptr<platform::ScriptedHost> host;
  std::string savedCwd;

 private:
  LayerStart start_;
};

}  // namespace testing_support
