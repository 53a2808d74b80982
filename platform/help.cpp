// The help viewer: finds the help file and asks the host to show or close it.
#include "platform/help.h"

#include <utility>

#include "platform/files.h"
#include "platform/host.h"

namespace platform {

namespace {

std::vector<std::string> gHelpPlaces;

}  // namespace

void SetHelpFilePlaces(std::vector<std::string> directories) { gHelpPlaces = std::move(directories); }

std::string FindHelpFile(const char* name) {
  std::string file = name ? name : "";
  if (file.find('/') != std::string::npos || gHelpPlaces.empty()) return file;
  auto full = [](const std::string& place) {
    return place.empty() || place[0] != '/' ? ProgramDirectory() + place : place;
  };
  for (const std::string& place : gHelpPlaces) {
    std::string candidate = full(place) + file;
    if (FileExists(candidate.c_str())) return candidate;
  }
  return full(gHelpPlaces.front()) + file;
}

}  // namespace platform

BOOL WinHelp(HWND, LPCSTR helpFile, UINT command, DWORD) {
  // The file shown last: a HELP_QUIT closes it, and is sent at every exit,
  // where a search of the places would only cost time.
  static std::string shown;
  platform::Host* host = platform::CurrentHost();
  if (host == nullptr) return FALSE;
  if (command == HELP_QUIT) {
    host->ShowHelp(shown.empty() ? std::string(helpFile ? helpFile : "") : shown, command);
    return TRUE;
  }
  shown = platform::FindHelpFile(helpFile);
  host->ShowHelp(shown, command);
  return TRUE;
}
