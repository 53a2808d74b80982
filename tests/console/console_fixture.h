// Runs the application in this process with the console host over files
// standing in for standard input, output and error.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/hosts/console/console_host.h"
#include "tests/shell/shell_fixture.h"

namespace console_testing {

inline std::string Slurp(std::FILE* f) {
  std::string s;
  std::rewind(f);
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  return s;
}

class ConsoleTest : public shell_testing::ShellTest {
 public:
  // Runs WinMain with `commandLine`, the console host reading `input`.
  void Drive(const std::string& input, const std::string& commandLine = "", bool interactive = false) {
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    std::fwrite(input.data(), 1, input.size(), in);
    std::rewind(in);
    {
      std::unique_ptr<platform::Host> console = platform::MakeConsoleHost(in, out, err, interactive);
      platform::SetHost(console.get());
      exitCode = Run(commandLine);
      platform::SetHost(host.get());
    }
    long at = std::ftell(in);
    unread = Slurp(in).substr(static_cast<std::size_t>(at));
    stdoutText = Slurp(out);
    stderrText = Slurp(err);
    std::fclose(in);
    std::fclose(out);
    std::fclose(err);
  }

  int exitCode = -1;
  std::string unread;  // input the host left unread
  std::string stdoutText;
  std::string stderrText;
};

inline bool Contains(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

// A word for the shell: `s` in single quotes.
inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs the built program as a child process, in a work directory under a
// temporary home, without a display.
class ProgramFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("ONDRIX_BUILD_DIR");
    ASSERT_NE(build, nullptr) << "ONDRIX_BUILD_DIR names the build directory";
    program = std::string(build) + "/shell/ondrix";
    ASSERT_TRUE(testing_support::Exists(program)) << program;
    ASSERT_EQ(::mkdir((home.path() + "/work").c_str(), 0700), 0);
    work = home.path() + "/work/";
  }
  // The start of a shell command that runs in the work directory with the
  // temporary home, no display and no pager of the user's.
  std::string InWork() const {
    return "cd " + Quote(work) + " && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CONFIG_HOME -u PAGER -u LESS HOME=" +
           Quote(home.path()) + " ";
  }

  testing_support::ScratchDir home;
  std::string work;
  std::string program;
  int exitCode = -1;
};

}  // namespace console_testing
