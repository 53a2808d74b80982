// The shell's own routines, shared by its files and reached by the tests:
// the main window and its handlers, jobs, settings and dialogs.
#pragma once

#include <string>
#include <vector>

#include "core/appstate.h"
#include "core/helpers.h"
#include "decoder/job/decode_job.h"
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
// Shows string-table entry `id` in a message box captioned with `caption`,
// given the system's reason `reason` (an errno value; 0 for none).
void ShowOutcome(unsigned id, const char* caption, int reason = 0);
// Says string-table entry `id` on standard error with `caption`, and makes
// the run's exit status 1.
void SayOutcome(unsigned id, const char* caption);
// Shows each message the decode job has recorded, in order (a warning said
// on standard error).
void ShowOutcomes();
// Auto Close set to exactly 1 and nothing went wrong: the main window is
// destroyed and the end of the program requested; true then. The one place
// either kind of decode job decides it.
bool EndProgramAfterJob(bool wentWrong);
// A decode job of the file `path` starts (TakeDecodeInput) unless its
// outputs could land in a mail store; what that refused is shown. False when
// it does not start.
bool BeginDecodeInput(const char* path);
// One step of the decode loop (StartDecodePart) and what the job running it
// makes of it: one input's job shows its messages, moves its bar and may end
// the program; a folder job's (FolderInputStep) counts them. False when the
// input is finished.
bool DecodeInputStep();
// The decode loop on `currentFile`: DecodeInputStep until the input is
// finished.
void DecodeInputParts();
// A job whose window is closed while it runs writes no more parts and counts
// them: the count starts with the job, and its end says it on standard error
// when the window was closed.
void WatchForClosedWindow();
void ReportClosedWindow();
// One input's whole job: the watch, the loop and its report.
void DecodeCurrentFile();
// The job for a path from the command line or a drop: standard input, a
// FIFO or a character device is decoded as a mail named as an input, never
// looked at first; a directory is decoded as a folder of mail; a file with
// a decoded extension or known as mail by its content is decoded; any other
// file is encoded.
void RunJobFor(const char* path);
// Fills an empty directory text, in memory, with the current directory.
void FillWithCurrentDirectory(char* dir);
// `dir` := the directory of `path` (DirectoryOfPath), held whole.
void RememberDirectoryOf(char* dir, const char* path);

// ---- Records (records.cpp) ----
// Prints each record the decode job has made, in order, as the run's list
// mode has it (RecordLine), one a line on standard output.
void TellPartRecords();
// The encode job on `path` (EncodeFile), what it wrote, or in a listing
// would write, printed as a record when the run has a list mode.
void EncodeAndTell(const char* path);

// ---- A folder of mail (folder_job.cpp) ----
// The mails of `folder`: for a Maildir (a directory holding cur/ and new/)
// every message of cur/ and new/, never tmp/; otherwise every regular file
// of the directory itself with a decoded extension (IsEncodedFileName) or
// known as mail by its content. Hidden names are passed over; a link that
// leads nowhere is listed, as a mail that cannot be opened. In name order;
// false when the folder cannot be read, with the system's reason in *error
// when given.
bool ListFolderMails(const char* folder, std::vector<std::string>* mails, int* error = nullptr);
// The folder's mails decoded as one job (StartFolderJob, each mail, its end
// message), unless its outputs could land in a mail store or the folder
// itself.
void DecodeFolder(const char* folder);
// A step of the folder job's current mail: a mail with nothing to decode is
// no error, one that cannot be opened or read is said on standard error and
// counted, any other message is shown and stops the job. False when the
// mail is finished.
bool FolderInputStep(const DecodeStep& step);

// One input of a job of several: a mail to decode, or a file to encode.
struct JobInput {
  std::string path;
  bool encode = false;
  // Named as an input itself, not found in a folder: a FIFO or a device is
  // read only then (MarkInputNamed).
  bool named = false;
};
// The inputs decoded (or encoded) as one job, in order: the folder job's
// rules (names unique across it, one bar over all their bytes, an input that
// cannot be read said and counted, one message at the end, captioned
// `caption` when nothing was decoded), the title naming `title`.
void RunInputsAsOneJob(const std::vector<JobInput>& inputs, const std::string& title, const char* caption);

// ---- The run (run_request.cpp, run_inputs.cpp) ----
// Sets the run's options in AppState (after LoadSettings): a console run,
// --ask, keep both or --overwrite, --quiet, the listing, --short-names, and
// the output directory, made when missing. False, with the message shown,
// when that directory cannot be made.
bool ApplyRunRequest();
// No run asked for: WinMain takes its command-line text.
void ClearRunRequest();
const std::vector<std::string>& RequestedInputs();
// The inputs of one run, from the command line or a drop, as one job: one
// input is the job RunJobFor starts; several are decoded or encoded each as
// RunJobFor would, a folder's mails among them, as one job
// (RunInputsAsOneJob). Nothing starts when the outputs could land in a mail
// store or a folder being decoded.
void RunInputs(const std::vector<std::string>& inputs);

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
