// The terminal's width, read once and again after each SIGWINCH, and whether
// two streams show on one terminal.
#include <csignal>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/hosts/console/console_internal.h"

namespace platform::console {

namespace {

volatile std::sig_atomic_t resized = 1;  // read at the first use
int columns = 0;
struct sigaction previous;
bool watching = false;

void OnResize(int) { resized = 1; }

}  // namespace

int TerminalColumns(std::FILE* terminal) {
  if (resized) {
    resized = 0;
    struct winsize ws {};
    columns = ::ioctl(::fileno(terminal), TIOCGWINSZ, &ws) == 0 ? ws.ws_col : 0;
  }
  return columns;
}

bool SameTerminal(std::FILE* a, std::FILE* b) {
  int fa = ::fileno(a), fb = ::fileno(b);
  if (fa < 0 || fb < 0 || !::isatty(fa) || !::isatty(fb)) return false;
  struct stat sa {}, sb {};
  if (::fstat(fa, &sa) != 0 || ::fstat(fb, &sb) != 0) return false;
  return sa.st_rdev == sb.st_rdev;
}

void WatchTerminalSize() {
  if (watching) return;
  struct sigaction action {};
  action.sa_handler = OnResize;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // a read in progress goes on
  watching = ::sigaction(SIGWINCH, &action, &previous) == 0;
  resized = 1;
}

void StopWatchingTerminalSize() {
  if (!watching) return;
  ::sigaction(SIGWINCH, &previous, nullptr);
  watching = false;
}

}  // namespace platform::console
