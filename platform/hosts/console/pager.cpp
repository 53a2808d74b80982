// A long text shown at a terminal through the user's pager: $PAGER, else
// less, else written out as it is.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/hosts/console/console_internal.h"

extern char** environ;

namespace platform::console {

namespace {

// The exit status of a shell that found no command to run.
constexpr int kNotFound = 127;

// The environment of the pager: ours, with less told (unless the user says
// otherwise in LESS) to end by itself on a text that fits one screen and to
// leave that text on the screen, as git does.
std::vector<std::string> PagerEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  if (std::getenv("LESS") == nullptr) env.emplace_back("LESS=FRX");
  return env;
}

// Whether `name` is a program on the search path.
bool OnPath(const char* name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (::access(((dir.empty() ? "." : dir) + "/" + name).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Writes all of `text` to `fd`; false when the reader went away first.
bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Runs `command` with the shell, `text` on its standard input and the
// terminal as its standard output; waits for it. False when no pager ran:
// it could not be started, or the shell found no such command.
bool RunPager(const std::string& command, const std::string& text, int terminal) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, terminal, STDOUT_FILENO);
  std::vector<std::string> env = PagerEnvironment();
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char sh[] = "/bin/sh", dashC[] = "-c";
  std::string cmd = command;
  char* argv[] = {sh, dashC, cmd.data(), nullptr};
  pid_t pid = -1;
  int spawned = ::posix_spawn(&pid, sh, &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[0]);
  if (spawned != 0) {
    ::close(pipeFds[1]);
    return false;
  }
  // While the pager has the terminal, a Ctrl-C or Ctrl-\ typed there is the
  // pager's: the program goes on after it; a pager quit before the end of
  // the text only ends the writing.
  struct sigaction ignore {}, oldInt {}, oldQuit {}, oldPipe {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &oldInt);
  ::sigaction(SIGQUIT, &ignore, &oldQuit);
  ::sigaction(SIGPIPE, &ignore, &oldPipe);
  WriteAll(pipeFds[1], text);
  ::close(pipeFds[1]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ::sigaction(SIGINT, &oldInt, nullptr);
  ::sigaction(SIGQUIT, &oldQuit, nullptr);
  ::sigaction(SIGPIPE, &oldPipe, nullptr);
  return !(WIFEXITED(status) && WEXITSTATUS(status) == kNotFound);
}

}  // namespace

void ShowPaged(const std::string& text, std::FILE* terminal) {
  std::fflush(terminal);
  // The user's pager, which the shell names if it is missing; less only
  // when it is there.
  const char* pager = std::getenv("PAGER");
  bool chosen = pager != nullptr && pager[0] != 0;
  if ((chosen || OnPath("less")) && RunPager(chosen ? pager : "less", text, ::fileno(terminal))) return;
  std::fputs(text.c_str(), terminal);
  std::fflush(terminal);
}

}  // namespace platform::console
