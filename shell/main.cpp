// The program's entry: registers the resources, picks the host (the desktop
// when there is a display and the program was built with it, the terminal
// otherwise) and runs the application.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "core/appstate.h"
#include "platform/hosts/console/console_host.h"
#include "resources/resource_ids.h"
#include "shell/shell.h"
#ifdef ONDRIX_HAVE_QT
#include <dlfcn.h>

#include "platform/files.h"
#include "platform/hosts/qt/qt_host.h"
#endif

#ifdef ONDRIX_HAVE_QT
namespace {

bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x != nullptr && x[0] != 0) || (wayland != nullptr && wayland[0] != 0);
}

// The desktop host, loaded from beside the program (a build tree), from the
// module directory beside an installed program, or from the configured one; null when neither loads or no display opens.
std::unique_ptr<platform::Host> LoadDesktopHost(int& argc, char** argv) {
  const std::string here = platform::ProgramDirectory();
  const std::string candidates[] = {here + ONDRIX_QT_MODULE, here + "../" ONDRIX_MODULE_RELDIR "/" ONDRIX_QT_MODULE,
                                    ONDRIX_MODULE_DIR "/" ONDRIX_QT_MODULE};
  for (const std::string& path : candidates) {
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) continue;
    // The module stays loaded to the end of the process: the toolkit's own
    // teardown runs at exit.
    auto make = reinterpret_cast<decltype(&PlatformMakeQtHost)>(::dlsym(module, kQtHostEntry));
    if (make == nullptr) continue;
    return std::unique_ptr<platform::Host>(make(&argc, argv));
  }
  return nullptr;
}

}  // namespace
#endif

namespace {

// Each of descriptors 0, 1 and 2 that is closed is opened on /dev/null
// before anything else is opened: a file the program opens would otherwise
// take its number, and the mail being decoded would answer the dialogs, or
// an output would receive the list of written paths. Gives the name of the
// first of 1 and 2 found closed (an output the caller expected is lost,
// which fails the run), else null.
const char* OpenClosedStandardDescriptors() {
  const char* outputLost = nullptr;
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number: the one just found closed.
    int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
    if (fd > 0 && outputLost == nullptr) outputLost = fd == 1 ? "Standard Output" : "Standard Error";
  }
  return outputLost;
}

// An output lost at start-up, or standard output failed in a write or the
// last flush (a full disk); said once on standard error. SIGPIPE ends the
// program before this for a pipe whose reader is gone.
bool OutputFailed(const char* lostAtStart) {
  if (lostAtStart != nullptr) {
    std::fprintf(stderr, "ondrix: %s Closed\n", lostAtStart);
    return true;
  }
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return false;
  std::fputs("ondrix: Unable to Write Standard Output\n", stderr);
  return true;
}

// What standard input is: a person typing, a mail handed over (a pipe, a
// FIFO, a socket, a file), or nothing (/dev/null, another device).
enum class StandardInput { kTerminal, kData, kNothing };

StandardInput StandardInputKind() {
  if (::isatty(STDIN_FILENO)) return StandardInput::kTerminal;
  struct stat st;
  if (::fstat(STDIN_FILENO, &st) != 0) return StandardInput::kNothing;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISREG(st.st_mode)) return StandardInput::kData;
  return StandardInput::kNothing;
}

// The console host: in a run given inputs it reads nothing (standard input
// may be the mail) but the --ask answers on the terminal, and its messages
// wait for no key; otherwise it reads commands and answers from standard
// input, as a person or a script types them.
std::unique_ptr<platform::Host> MakeConsole(const RunRequest& run, bool consoleRun, std::FILE* terminal) {
  platform::ConsoleMode mode;
  bool errorIsTerminal = ::isatty(STDERR_FILENO) != 0;
  std::FILE* in = stdin;
  if (consoleRun) {
    in = terminal;
    mode.interactive = terminal != nullptr;
    mode.messagesWait = false;
  } else {
    mode.interactive = ::isatty(STDIN_FILENO) && errorIsTerminal;
    mode.messagesWait = mode.interactive;
  }
  mode.statusLine = errorIsTerminal && !run.quiet && (consoleRun || mode.interactive);
  return platform::MakeConsoleHost(in, stdout, stderr, mode);
}

// A usage error: one line saying what, then how the program is used.
int RefuseUsage(const std::string& error) {
  std::string text = UsageText();
  std::string usageLine = text.substr(0, text.find('\n'));
  std::fprintf(stderr, "ondrix: %s\n%s\nTry 'ondrix --help' for more information.\n", error.c_str(),
               usageLine.c_str());
  return 2;
}

// The terminal the --ask questions are asked and answered on; null when
// the program has none.
std::FILE* OpenTerminal() { return std::fopen("/dev/tty", "r+e"); }

}  // namespace

int main(int argc, char** argv) {
  const char* lost = OpenClosedStandardDescriptors();
  RunRequest run;
  std::string error;
  switch (ParseArguments(argc, argv, &run, &error)) {
    case ArgumentsResult::kUsageError:
      return RefuseUsage(error);
    case ArgumentsResult::kHelp:
      std::fputs(UsageText(), stdout);
      return OutputFailed(lost) ? 1 : 0;
    case ArgumentsResult::kVersion:
      std::printf("ondrix %s\n", ONDRIX_VERSION);
      return OutputFailed(lost) ? 1 : 0;
    case ArgumentsResult::kRun:
      break;
  }
  StandardInput input = StandardInputKind();
  // A mail handed over on standard input is decoded; it is never read as
  // commands unless the caller says so.
  if (run.inputs.empty() && !run.commands && input == StandardInput::kData) run.inputs.push_back(kStandardInputPath);
  std::FILE* terminal = nullptr;
  if (run.ask && (terminal = OpenTerminal()) == nullptr) return RefuseUsage("--ask needs a terminal to ask on");

  IntroduceToLayer();
  HINSTANCE instance = MakeInstanceHandle(1);
  platform::RegisterResourceModule(instance, OndrixResources());
  // The window for a launcher or a file manager (standard input /dev/null)
  // or when asked for; the console for a terminal, a script or a pipe.
  [[maybe_unused]] bool console = run.commands || run.list || run.ask || (!run.window && input != StandardInput::kNothing);
  std::unique_ptr<platform::Host> host;
#ifdef ONDRIX_HAVE_QT
  if (!console && HasDisplay()) {
    // The arguments are the program's own: the toolkit is given none.
    int toolkitArgc = 1;
    host = LoadDesktopHost(toolkitArgc, argv);
  }
#endif
  if (!host && run.window) {
    std::fputs("ondrix: --window: no display to open a window on\n", stderr);
    return 1;
  }
  bool consoleRun = !host && !run.inputs.empty() && !run.commands;
  if (!host) host = MakeConsole(run, consoleRun, terminal);
  SetRunRequest(run, consoleRun);
  platform::SetHost(host.get());
  // Another process never shares a window class here: no previous instance.
  // A window nobody sees is not shown: a job of many parts would repaint it
  // at each of them for no one.
  char noCommandLine[] = "";
  int exitCode = WinMain(instance, nullptr, noCommandLine, host->ShowsWindows() ? SW_SHOWNORMAL : SW_HIDE);
  platform::SetHost(nullptr);
  host.reset();  // the host tidies its terminal before the program ends
  if (terminal != nullptr) std::fclose(terminal);
  return OutputFailed(lost) ? 1 : exitCode;
}
