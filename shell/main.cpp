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

constexpr char kUsage[] =
    "Usage: ondrix [FILE | FOLDER]\n"
    "Decodes FILE when its extension is .txt, .b64, .enc, .eml or .mbox (any letter case)\n"
    "or it is a mail by its content: an mbox \"From \" line first, or a header block ended\n"
    "by an empty line within its first 64 KB that holds Return-Path, Received, Delivered-To,\n"
    "Message-ID, MIME-Version, From or Date. Encodes any other file into NAME.B64, then waits\n"
    "for commands: in a window on a desktop, else one a line on standard input (\"help\"\n"
    "lists them). Everything after the program's name is one path.\n"
    "\n"
    "A FOLDER is decoded as one job: a Maildir's cur/ and new/ (never tmp/), or the mails of\n"
    "a directory (decoded extensions or mail by content; no subdirectories), in name order,\n"
    "names unique across the job. With no output directory set the files go to the current\n"
    "directory; nothing is written into a Maildir's cur/, new/, tmp/ or the folder itself.\n"
    "A mail that cannot be read is named on standard error; the end says \"N of M mails could\n"
    "not be read\".\n"
    "\n"
    "Standard output lists the absolute path of every file written, one a line; everything\n"
    "else goes to standard error. At a terminal the paths show control characters escaped\n"
    "(\\x1b); in a pipe or file they stay raw, but a path holding a line feed is escaped.\n"
    "Exit status: 0, or 1 when any message was shown or standard output failed.\n"
    "\n"
    "  -h, --help   this text (when no file of that name exists)\n"
    "  --version    the version (the same)\n";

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

// The only options: a lone argument that names them and no file. Anything
// else is a path, so a file of any name can be given.
bool AnswerOption(int argc, char** argv) {
  if (argc != 2) return false;
  std::string arg = argv[1];
  bool help = arg == "-h" || arg == "--help", version = arg == "--version";
  struct stat st;
  if ((!help && !version) || ::lstat(arg.c_str(), &st) == 0) return false;
  if (help) std::fputs(kUsage, stdout);
  else std::printf("ondrix %s\n", ONDRIX_VERSION);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const char* lost = OpenClosedStandardDescriptors();
  if (AnswerOption(argc, argv)) return OutputFailed(lost) ? 1 : 0;
  // Taken before the desktop may consume arguments of its own.
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  IntroduceToLayer();
  HINSTANCE instance = MakeInstanceHandle(1);
  platform::RegisterResourceModule(instance, OndrixResources());
  std::unique_ptr<platform::Host> host;
#ifdef ONDRIX_HAVE_QT
  if (HasDisplay()) host = LoadDesktopHost(argc, argv);
#endif
  if (!host) {
    bool interactive = ::isatty(STDIN_FILENO) && ::isatty(STDERR_FILENO);
    host = platform::MakeConsoleHost(stdin, stdout, stderr, interactive);
  }
  platform::SetHost(host.get());
  // Another process never shares a window class here: no previous instance.
  // A window nobody sees is not shown: a job of many parts would repaint it
  // at each of them for no one.
  int exitCode = WinMain(instance, nullptr, commandLine.data(), host->ShowsWindows() ? SW_SHOWNORMAL : SW_HIDE);
  platform::SetHost(nullptr);
  host.reset();  // the host tidies its terminal before the program ends
  return OutputFailed(lost) ? 1 : exitCode;
}
