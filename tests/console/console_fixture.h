// Runs the application in this process with the console host over files
// standing in for standard input, output and error.
#pragma once

#include <cstdio>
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

}  // namespace console_testing
