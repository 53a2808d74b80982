// The desktop host on Qt 6 Widgets.
#pragma once

#include <memory>

#include "platform/host.h"

namespace platform {

// Opens the desktop (creating the QApplication) and gives a host that shows
// the layer's windows there, or null when no display can be opened.
std::unique_ptr<Host> MakeQtHost(int& argc, char** argv);

}  // namespace platform

// The same, as the loadable module "libondrix_qt.so" exports it; the caller
// owns the host it gives.
extern "C" platform::Host* OndrixMakeQtHost(int* argc, char** argv);
constexpr const char* kQtHostModule = "libondrix_qt.so";
constexpr const char* kQtHostEntry = "OndrixMakeQtHost";
