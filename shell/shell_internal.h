// The shell's own routines, shared by its files and reached by the tests:
// the main window and its handlers, jobs, settings and dialogs.
#pragma once

#include "core/appstate.h"
#include "core/helpers.h"
#include "shell/shell.h"

// ---- The main window (main_window.cpp: the procedure and its handlers) ----
LRESULT WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam);
void OnInitMenu(HWND hwnd, HMENU menu);
void OnDropFiles(HWND hwnd, HDROP drop);
void OnPaint(HWND hwnd);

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
// `dir` := the directory of `path` (DirectoryOfPath), held whole.
void RememberDirectoryOf(char* dir, const char* path);

// ---- Settings (settings.cpp) ----
enum class OptionId { kAutoClose, kAutoDecode, kLongNames };
// The direction the Directories dialog shows, kept in AppState::dirDialogMode.
constexpr WORD kDirModeEncoding = 0;
constexpr WORD kDirModeDecoding = 1;

// Reads the seven settings into AppState, then RefreshDirectoryFlags.
void LoadSettings();
// The Auto Close, Auto Decode and Long Names commands: 0 becomes 1 and 1 becomes 0, each
// written at once; any other value (only a hand-edited file holds one) is
// left alone and nothing is written.
void ToggleOption(OptionId option);
// Stores the direction's input and output directory as given, and writes them.
// A text too long for a path leaves its directory as it was.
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
constexpr const char* kProgramName = "ondrix";
constexpr const char* kClassName = "B64WIN";
constexpr const char* kHelpFile = "ondrix.hlp";
constexpr const char* kSettingsFile = "ondrix.ini";
