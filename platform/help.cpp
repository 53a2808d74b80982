// The help viewer: finds the help file and asks the host to show or close it.
#include "platform/help.h"

#include <string>

#include "platform/files.h"
#include "platform/host.h"

namespace platform {

// Where a help file given without a directory is looked for: beside the
// program, then in its installed data directory, then in the source tree's
// docs/ (a program run from its build directory).
std::string FindHelpFile(const char* name) {
  std::string file = name ? name : "";
  if (file.find('/') != std::string::npos) return file;
  std::string exe = ProgramDirectory();
  const std::string candidates[] = {exe + file, exe + "../share/ondrix/" + file, exe + "../docs/" + file,
                                    std::string(ONDRIX_DATA_DIR) + "/" + file,
                                    std::string(ONDRIX_SOURCE_DIR) + "/docs/" + file};
  for (const auto& c : candidates)
    if (FileExists(c.c_str())) return c;
  return exe + file;
}

}  // namespace platform

BOOL WinHelp(HWND, LPCSTR helpFile, UINT command, DWORD) {
  platform::Host* host = platform::CurrentHost();
  if (host == nullptr) return FALSE;
  host->ShowHelp(platform::FindHelpFile(helpFile), command);
  return TRUE;
}
