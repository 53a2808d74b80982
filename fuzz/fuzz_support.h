// Ground shared by the fuzz targets: a private scratch tree made once per
// process, a clean layer and application state for every input, and checks
// that stop the run, so that libFuzzer keeps the input, when an input breaks
// a promise of the code under test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/hosts/scripted/scripted_host.h"

namespace fuzzing {

// Prints `what` (and `detail`, the thing concerned) and aborts when `ok` is
// false.
void Require(bool ok, const char* what, const std::string& detail = "");

// The process's scratch tree, under $TMPDIR, removed at exit.
const std::string& ScratchRoot();
// The directory `name` under the scratch root, emptied or made; no trailing '/'.
std::string FreshDir(const std::string& name);
void MakeDir(const std::string& path);

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size);
std::string ReadFile(const std::string& path);
// Every name under `dir`, relative to it and sorted; directories end in '/',
// anything that is neither a file nor a directory in "/?" (no name holds a
// '/', so neither mark can be part of one).
std::vector<std::string> Tree(const std::string& dir);
// The names directly in `dir`, sorted.
std::vector<std::string> Names(const std::string& dir);

// One input's world: the layer and `appState` as at start-up, the
// application's resources registered, a new scripted host and, when asked, a
// main window of the program's class and size. The destructor discards any
// stream left open, restores the current directory and resets the layer, so
// nothing of one input reaches the next.
class Session {
 public:
  explicit Session(bool withWindow);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  platform::ScriptedHost& host() { return *host_; }
  // Opens `path` as the decode input, as the job would.
  void OpenDecodeInput(const std::string& path);
  // True when no stream of `appState` is open.
  static bool StreamsClosed();

 private:
  std::unique_ptr<platform::ScriptedHost> host_;
  std::string savedCwd_;
};

// The shell's decode loop over `path` (StartDecodePart while `inputDone` is 0)
// after the job start has cleared the progress state. Every call must read
// something, so more than `maxCalls` calls stop the run as a hang.
int RunDecodeJob(const std::string& path, std::size_t maxCalls);

}  // namespace fuzzing
