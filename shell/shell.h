// The application shell: start-up, the main window, its commands, the
// settings file and the two dialogs of its own.
#pragma once

#include "core/appstate.h"
#include "core/helpers.h"

// ---- Start-up (winmain.cpp) ----
// The application's entry: registers the window class (first instance only),
// creates the main window, loads the settings, runs the job the command line
// names and then the message loop. Gives the exit code, always 0.
int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

// ---- The main window (wndproc.cpp and the handlers it calls) ----
LRESULT WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam);
void OnInitMenu(HWND hwnd, HMENU menu);
void OnDropFiles(HWND hwnd, HDROP drop);
void OnPaint(HWND hwnd);
void OnDestroy(HWND hwnd);

// The commands of the menu.
void DecodeCommand(HWND hwnd);
void EncodeCommand(HWND hwnd);
void ExitCommand(HWND hwnd);
void HelpCommand(HWND hwnd);

// ---- Jobs (jobs.cpp) ----
// Clears the progress counters and the decode flags before a new job, and
// has the window repainted with erasing when the bar was not empty.
void ResetJobState(HWND hwnd);
// The decode loop: StartDecodePart while `inputDone` is 0, on `currentFile`.
void DecodeCurrentFile();
// Fills an empty directory text, in memory, with the current directory.
void FillWithCurrentDirectory(char* dir);
// `dir` := the directory of `path` (DirectoryOfPath), cut to a directory text.
void RememberDirectoryOf(char* dir, const char* path);

// ---- Settings (settings.cpp) ----
enum OptionId { OPTION_AUTOCLOSE, OPTION_AUTODECODE, OPTION_LONGNAMES };
constexpr WORD DIR_MODE_ENCODING = 0;
constexpr WORD DIR_MODE_DECODING = 1;

// Reads the seven settings into AppState, then RefreshDirectoryFlags.
void LoadSettings();
// Writes "1" or "0" under the option's key in [Options].
void WriteOption(OptionId option, WORD value);
// The Auto Close, Auto Decode and Long Names commands: 0 becomes 1 and 1 becomes 0, each
// written at once; any other value (only a hand-edited file holds one) is
// left alone and nothing is written.
void ToggleOption(OptionId option);
// Stores the direction's input and output directory as given, and writes them.
void SaveDirectoryPair(WORD direction, const char* inputDir, const char* outputDir);
// Each of the four flags := its directory text is empty.
void RefreshDirectoryFlags();

// ---- Dialogs (dir_dialog.cpp, about_dialog.cpp) ----
BOOL DirDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL ABOUT(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the Directories dialog for one direction, then refreshes the flags
// whichever button ended it.
void RunDirectoriesDialog(HWND owner, WORD mode);
void RunAboutDialog(HWND owner);

// The names the application gives the platform.
constexpr const char* kAppName = "Ondrix";
constexpr const char* kClassName = "B64WIN";
constexpr const char* kHelpFile = "ondrix.hlp";
constexpr const char* kSettingsFile = "ondrix.ini";
