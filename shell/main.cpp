// The program's entry: registers the resources, picks the host (the desktop
// when there is a display and the program was built with it, the terminal
// otherwise) and runs the application.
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
  const std::string candidates[] = {here + kQtHostModule, here + "../" ONDRIX_MODULE_RELDIR "/" + kQtHostModule,
                                    std::string(ONDRIX_MODULE_DIR) + "/" + kQtHostModule};
  for (const std::string& path : candidates) {
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) continue;
    // The module stays loaded to the end of the process: the toolkit's own
    // teardown runs at exit.
    auto make = reinterpret_cast<decltype(&OndrixMakeQtHost)>(::dlsym(module, kQtHostEntry));
    if (make == nullptr) continue;
    return std::unique_ptr<platform::Host>(make(&argc, argv));
  }
  return nullptr;
}

}  // namespace
#endif

int main(int argc, char** argv) {
  // Taken before the desktop may consume arguments of its own.
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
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
  int exitCode = WinMain(instance, nullptr, commandLine.data(), SW_SHOWNORMAL);
  platform::SetHost(nullptr);
  return exitCode;
}
