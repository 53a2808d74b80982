// The application's names, kept for the layer and its hosts.
#include "platform/app_name.h"

namespace platform {

namespace {

std::string gDisplayName;
std::string gProgramName;

}  // namespace

void SetApplicationName(const char* display, const char* program) {
  gDisplayName = display ? display : "";
  gProgramName = program ? program : "";
}

const std::string& ApplicationDisplayName() { return gDisplayName; }
const std::string& ApplicationProgramName() { return gProgramName; }

}  // namespace platform
