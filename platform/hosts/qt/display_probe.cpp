#include "platform/hosts/qt/display_probe.h"

#include <QGuiApplication>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace platform::qt {

namespace {

bool Set(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && v[0] != 0;
}

[[noreturn]] void ProbeInChild() {
  int devnull = ::open("/dev/null", O_WRONLY);
  if (devnull >= 0) {
    ::dup2(devnull, STDOUT_FILENO);
    ::dup2(devnull, STDERR_FILENO);
  }
  // A display that cannot be opened ends here, quietly, before Qt aborts.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString&) {
    if (type == QtFatalMsg) ::_exit(1);
  });
  int argc = 1;
  char name[] = "probe";  // only whether the display opens matters here
  char* argv[] = {name, nullptr};
  QGuiApplication probe(argc, argv);
  ::_exit(0);
}

}  // namespace

bool DisplayOpens() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr && (std::strncmp(platform, "offscreen", 9) == 0 || std::strncmp(platform, "minimal", 7) == 0))
    return true;
  if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY") && (platform == nullptr || platform[0] == 0)) return false;
  pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) ProbeInChild();
  // A display that does not answer within this time is as good as none.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int status = 0;
  for (;;) {
    pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0 || std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace platform::qt
