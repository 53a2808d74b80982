// Starting a job: the progress state before it, the direction a path is
// taken in, the decode loop, and the input directories that follow the files
// chosen or dropped.
#include <cstdio>
#include <cstring>

#include "core/bar.h"
#include "core/mail_files.h"
#include "decoder/job/decode_job.h"
#include "encoder/encoder.h"
#include "platform/standard_error.h"
#include "shell/shell_internal.h"

void ResetJobState(HWND hwnd) {
  appState.bytesPerStep = 0;
  if (appState.progressSteps != 0) {
    appState.progressSteps = 0;
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  appState.stepCounter = 0;
  appState.inputDone = 0;
  appState.inputOpen = 0;
  appState.partEnded = 0;
}

void WatchForClosedWindow() {
  appState.windowClosedInJob = 0;
  appState.partsLeft = 0;
}

void ShowOutcome(unsigned id, const char* caption, int reason) {
  LoadString(appState.hInstance, id, appState.messageText, kMessageSize);
  platform::SetMessageReason(reason);
  MessageBox(nullptr, appState.messageText, caption, MB_OKCANCEL);
}

void SayOutcome(unsigned id, const char* caption) {
  LoadString(appState.hInstance, id, appState.messageText, kMessageSize);
  platform::SayOnStandardError(appState.messageText, caption);
  appState.troubleSaid = 1;
}

void ShowOutcomes() {
  for (const Outcome& outcome : TakeOutcomes()) {
    if (outcome.warning) SayOutcome(outcome.id, outcome.caption.c_str());
    else ShowOutcome(outcome.id, outcome.caption.c_str(), outcome.reason);
  }
}

bool EndProgramAfterJob(bool wentWrong) {
  // A failure keeps the window open whatever Auto Close says.
  if (wentWrong || appState.autoClose != 1) return false;
  DestroyWindow(appState.hMainWnd);
  PostQuitMessage(0);
  return true;
}

bool BeginDecodeInput(const char* path) {
  bool begun = !RefuseMailStoreOutput(path, false) && TakeDecodeInput(path);
  ShowOutcomes();
  return begun;
}

bool DecodeInputStep() {
  DecodeStep step = StartDecodePart();
  TellPartRecords();
  if (folderJob.running) return FolderInputStep(step);
  // One input's job shows every message, and its bar follows its parts.
  ShowOutcomes();
  if (step.partWritten) {
    appState.progressSteps = kBarSteps;
    InvalidateRect(appState.hMainWnd, nullptr, TRUE);
  }
  if (step.noFurtherPart) appState.progressSteps = 0;
  if (step.input == InputState::kEnded && EndProgramAfterJob(false)) return false;
  if (step.titleToRestore) RestoreTitle();
  return step.input == InputState::kGoesOn;
}

void DecodeInputParts() {
  while (DecodeInputStep()) {
  }
}

void ReportClosedWindow() {
  // Without a window there is nothing to show a message in: one line on
  // standard error tells what was not written, and the exit status is 1.
  if (appState.windowClosedInJob)
    std::fprintf(stderr, "Ondrix: the window was closed during the job; %lu more part%s not written\n",
                 static_cast<unsigned long>(appState.partsLeft), appState.partsLeft == 1 ? " was" : "s were");
}

void DecodeCurrentFile() {
  WatchForClosedWindow();
  DecodeInputParts();
  FinishDecodeJob();
  ShowOutcomes();
  ReportClosedWindow();
}

void RunJobFor(const char* path) {
  if (IsMailByKind(path)) {
    // Standard input, a FIFO or a device: a mail, and one named as an input.
    if (!BeginDecodeInput(path)) return;
    MarkInputNamed();
    DecodeCurrentFile();
  } else if (platform::IsDirectory(path)) {
    DecodeFolder(path);
  } else if (IsEncodedFileName(path) || FileLooksLikeMail(path)) {
    if (BeginDecodeInput(path)) DecodeCurrentFile();
  } else {
    EncodeAndTell(path);
  }
}

void FillWithCurrentDirectory(char* dir) {
  if (dir[0] != 0) return;
  // One that cannot be read or does not fit leaves the text empty, and the
  // dialog then starts in the layer's default directory.
  CopyWhole(dir, platform::CurrentDirectory().c_str(), kPathSize);
}

void RememberDirectoryOf(char* dir, const char* path) {
  if (std::strlen(path) >= kPathSize) return;  // refused by its job; nothing to remember
  CopyWhole(dir, DirectoryOfPath(path).c_str(), kPathSize);
}
