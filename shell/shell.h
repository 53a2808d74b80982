// The application shell: start-up, the main window, its commands, the
// settings file and the two dialogs of its own. What the program's entry
// calls; the shell's own routines are in shell/shell_internal.h.
#pragma once

#include "platform/api.h"

// ---- Start-up (winmain.cpp) ----
// Hands the layer the application's names and its help file's places: beside
// the program, in the share/ondrix/ beside the program's directory (an
// installed program, or one in its build tree, where the build puts the help
// file) and in the data directory the program is installed for. Called
// before a host is made.
void IntroduceToLayer();
// The application's entry: registers the window class (first instance only),
// creates the main window, loads the settings, runs the job the command line
// names and then the message loop. Gives the exit code: 1 when the run showed
// any message (each one reports a job that failed or did nothing), else the
// message loop's code, which every way of closing the window makes 0; 0 also
// when the window cannot be made.
int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

// ---- The command line (arguments.cpp) ----
#include <string>
#include <vector>

// The run its command line asks for.
struct RunRequest {
  std::vector<std::string> inputs;  // files, folders and "-" (standard input)
  std::string outputDir;            // -d, as given
  bool list = false;
  bool json = false;
  bool quiet = false;
  bool shortNames = false;
  bool overwrite = false;
  bool ask = false;
  bool commands = false;
  bool window = false;
};

enum class ArgumentsResult { kRun, kHelp, kVersion, kUsageError };

// The command line read as GNU getopt_long reads it (options anywhere
// before "--"; "--" ends them; "-" is an input), except that when no
// argument begins with '-' and all of them joined with blanks name an
// existing file or folder, that is the one input (a name with blanks typed
// without quotes). On kUsageError `error` holds the one-line reason.
ArgumentsResult ParseArguments(int argc, char** argv, RunRequest* run, std::string* error);
// The run WinMain starts: its inputs are taken in place of the command-line
// text, and its options set for the run (ApplyRunRequest) once the settings
// are loaded. `consoleRun`: a run given inputs at the console.
void SetRunRequest(const RunRequest& run, bool consoleRun);
// The text --help prints: the usage line, what the program does, the options
// in groups and the exit statuses; lines of at most 80 columns.
const char* UsageText();
