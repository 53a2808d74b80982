// The application shell: start-up, the main window, its commands, the
// settings file and the two dialogs of its own. What the program's entry
// calls; the shell's own routines are in shell/shell_internal.h.
#pragma once

#include "platform/api.h"

// ---- Start-up (winmain.cpp) ----
// The application's entry: registers the window class (first instance only),
// creates the main window, loads the settings, runs the job the command line
// names and then the message loop. Gives the exit code, always 0.
int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
