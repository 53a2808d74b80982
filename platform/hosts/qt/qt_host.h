// The desktop host on Qt 6 Widgets.
#pragma once

#include <memory>

#include "platform/host.h"

namespace platform {

// Opens the desktop (creating the QApplication) and gives a host that shows
// the layer's windows there, or null when no display can be opened.
std::unique_ptr<Host> MakeQtHost(int& argc, char** argv);

}  // namespace platform

// The same, as the loadable module of the desktop host exports it (the build
// names the module's file); the caller owns the host it gives.
extern "C" platform::Host* PlatformMakeQtHost(int* argc, char** argv);
constexpr const char* kQtHostEntry = "PlatformMakeQtHost";
