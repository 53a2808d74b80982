// The entry of the desktop host when it is loaded as a module: the program
// loads it only when a display is there, so a run in a terminal never maps
// the desktop toolkit's libraries (they would triple its resident memory).
#include "platform/hosts/qt/qt_host.h"

extern "C" platform::Host* PlatformMakeQtHost(int* argc, char** argv) {
  return platform::MakeQtHost(*argc, argv).release();
}
