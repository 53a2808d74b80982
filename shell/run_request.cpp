// The run its command line asks for: its options set once the settings are
// loaded, and its inputs taken as one job.
#include <cstring>

#include "core/helpers.h"
#include "platform/files.h"
#include "resources/resource_ids.h"
#include "shell/shell_internal.h"

namespace {

RunRequest requested;
bool requestedConsoleRun = false;
bool requestSet = false;  // else the run's fields stay as the caller set them

}  // namespace

void SetRunRequest(const RunRequest& run, bool consoleRun) {
  requested = run;
  requestedConsoleRun = consoleRun;
  requestSet = true;
}

void ClearRunRequest() {
  requested = RunRequest{};
  requestedConsoleRun = false;
  requestSet = false;
}

bool ApplyRunRequest() {
  if (!requestSet) return true;
  appState.consoleRun = requestedConsoleRun ? 1 : 0;
  appState.askParts = requested.ask ? 1 : 0;
  appState.keepExisting = requestedConsoleRun && !requested.overwrite ? 1 : 0;
  appState.quiet = requested.quiet ? 1 : 0;
  appState.listMode = requested.json ? kListJson : requested.list ? kListText : kListNone;
  appState.listOnly = requested.list ? 1 : 0;
  // For this run only: the settings file keeps its own value.
  if (requested.shortNames) appState.longNames = 0;
  appState.runOutputDir[0] = 0;
  if (requested.outputDir.empty()) return true;
  std::string dir = platform::JoinPath("", requested.outputDir);
  // A listing writes nothing, so it makes no directory either.
  bool made = requested.list || platform::MakeDirectories(dir);
  if (made && CopyWhole(appState.runOutputDir, dir.c_str(), kPathSize)) return true;
  ShowOutcome(IDS_CANT_OPEN_OUTPUT, dir.c_str());
  return false;
}

const std::vector<std::string>& RequestedInputs() { return requested.inputs; }
