#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace platform {

// The directories (each with its trailing '/') where a help file given by
// name alone is looked for, in order; the application hands them at
// start-up. Until then there are none. A place that does not begin with '/'
// is taken from the program's own directory (ProgramDirectory), found when
// help is first asked for: a run that shows no help never looks.
void SetHelpFilePlaces(std::vector<std::string> directories);
// The help file `name` in the first of those places that holds it; a name
// with a '/' is taken as it is, and one found nowhere is given in the first
// place (or as it is, without places), for the viewer to report missing.
std::string FindHelpFile(const char* name);

}  // namespace platform

// Shows the help file at its index (HELP_INDEX) or tells the help viewer that
// `hwnd` needs no more help (HELP_QUIT); the file is looked for by FindHelpFile
// for HELP_INDEX, and HELP_QUIT names the file shown last (the name as given
// when none was).
BOOL WinHelp(HWND hwnd, LPCSTR helpFile, UINT command, DWORD data);
