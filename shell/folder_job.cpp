// A folder of mail as one decode job: a Maildir's cur/ and new/, or the mails
// of one directory; one bar over the bytes of all of them, and the title
// naming the folder.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/bar.h"
#include "core/mail_files.h"
#include "encoder/encoder.h"
#include "platform/msgbox.h"
#include "platform/standard_error.h"
#include "resources/resource_ids.h"
#include "shell/shell_internal.h"

namespace {

// A mail's bytes; 0 for one whose length cannot be learnt.
std::uint64_t LengthOf(const std::string& mail) {
  return static_cast<std::uint64_t>(std::max<std::int64_t>(0, platform::FileLength(mail.c_str())));
}

// The bar after `done` of the job's bytes: where it would be had every byte
// been counted one by one, whatever the mail's parts counted.
void ShowBytesDone(std::uint64_t done) {
  if (appState.bytesPerStep == 0) return;
  std::uint64_t steps = done / appState.bytesPerStep;
  appState.progressSteps = static_cast<std::int16_t>(std::min<std::uint64_t>(steps, kBarSteps));
  appState.stepCounter = static_cast<std::uint32_t>(done % appState.bytesPerStep);
  InvalidateRect(appState.hMainWnd, nullptr, FALSE);
}

// Adds the mails among `names` of directory `dir` (with its separator).
// Hidden names (a leading dot) and subdirectories are passed over, and so is
// any other file that is not a regular one (a FIFO, a device), whose open
// would wait or never end; a link that leads nowhere is a mail that cannot be
// opened. Outside a Maildir a file must have a decoded extension or be known
// as mail by its content.
void AddMails(const std::string& dir, bool maildir, std::vector<std::string>* mails) {
  std::vector<std::string> names;
  if (!platform::ListDirectory(dir.c_str(), &names)) return;
  for (const std::string& name : names) {
    if (name[0] == '.') continue;
    std::string path = dir + name;
    bool regular = platform::IsRegularFile(path.c_str());
    if (!regular && platform::FileExists(path.c_str())) continue;
    if (maildir || IsEncodedFileName(name.c_str()) || (regular && FileLooksLikeMail(path.c_str())))
      mails->push_back(path);
  }
}

// A message of the folder job's current mail: true when the job takes it
// (counted, or passed over) and it is not to be shown.
bool FolderTakesOutcome(const Outcome& outcome) {
  if (outcome.warning) {
    SayOutcome(outcome.id, outcome.caption.c_str());
    return true;
  }
  if (outcome.id == IDS_NO_DATA) return true;  // a mail without attachments
  if (outcome.id == IDS_CANT_OPEN_INPUT || outcome.id == IDS_CANT_READ_INPUT) {
    LoadString(appState.hInstance, outcome.id, appState.messageText, kMessageSize);
    platform::SayOnStandardError(appState.messageText, outcome.caption.c_str(), outcome.reason);
    if (folderJob.inputsUnread++ == 0) folderJob.firstUnread = outcome.caption;
    return true;
  }
  folderJob.stopped = true;
  return false;
}

void ShowFolderOutcomes() {
  for (const Outcome& outcome : TakeOutcomes())
    if (!FolderTakesOutcome(outcome)) ShowOutcome(outcome.id, outcome.caption.c_str(), outcome.reason);
}

// The folder job's one message at its end: "N of M mails could not be
// read" (captioned with the first of them) when any could not, else "No
// Data to Decode" when no mail held a part (a fragment of a split message,
// said on its own when its message is not whole, is one); nothing when it
// was stopped by a message already shown.
void EndFolderJob(bool fragmentsMet) {
  folderJob.running = false;
  if (folderJob.stopped) return;
  if (folderJob.inputsUnread > 0) {
    char format[kMessageSize];
    LoadString(appState.hInstance, IDS_MAILS_UNREAD, format, kMessageSize);
    std::snprintf(appState.messageText, kMessageSize, format, folderJob.inputsUnread, folderJob.inputs);
    MessageBox(nullptr, appState.messageText, folderJob.firstUnread.c_str(), MB_OKCANCEL);
  } else if (decodeJob.written.count == 0 && !fragmentsMet && (folderJob.encoded == 0 || folderJob.encoded < folderJob.inputs)) {
    // A job of encodes alone decodes nothing by design; any other, an
    // empty folder among them, says that it found nothing.
    ShowOutcome(IDS_NO_DATA, appState.currentFile);
  }
}

}  // namespace

bool FolderInputStep(const DecodeStep& step) {
  ShowFolderOutcomes();
  if (step.titleToRestore) RestoreTitle();
  return step.input == InputState::kGoesOn;
}

bool ListFolderMails(const char* folder, std::vector<std::string>* mails, int* error) {
  mails->clear();
  std::string dir = WithTrailingSeparator(folder);
  std::vector<std::string> names;
  if (!platform::ListDirectory(dir.c_str(), &names, error)) return false;
  if (IsMaildir(folder)) {
    // tmp/ holds messages still being delivered: never read.
    AddMails(dir + "cur/", true, mails);
    AddMails(dir + "new/", true, mails);
  } else {
    AddMails(dir, false, mails);
  }
  return true;
}

void DecodeFolder(const char* folder) {
  std::vector<std::string> mails;
  int error = 0;
  if (std::strlen(folder) >= kPathSize || !ListFolderMails(folder, &mails, &error)) {
    ShowOutcome(IDS_CANT_OPEN_INPUT, folder, error);
    return;
  }
  if (RefuseMailStoreOutput(folder, true)) return ShowOutcomes();
  std::vector<JobInput> inputs;
  for (std::string& mail : mails) inputs.push_back({std::move(mail), false});
  RunInputsAsOneJob(inputs, platform::JoinPath("", folder), folder);
}

void RunInputsAsOneJob(const std::vector<JobInput>& inputs, const std::string& title, const char* caption) {
  std::uint64_t total = 0;
  for (const JobInput& input : inputs) total += LengthOf(input.path);
  std::uint32_t perStep = static_cast<std::uint32_t>(total / kBarDivisor);
  appState.bytesPerStep = perStep;
  appState.stepCounter = 0;
  appState.progressSteps = 0;
  CopyWhole(appState.currentFile, caption, kPathSize);
  SetFolderTitle("decoding ", title.c_str());
  StartFolderJob(static_cast<std::uint32_t>(inputs.size()));
  std::uint64_t done = 0;
  bool encodeFailed = false;
  WatchForClosedWindow();
  for (const JobInput& input : inputs) {
    if (folderJob.stopped) break;
    if (input.encode) {
      // The encoder's bar is its own file's; the job's comes back after it.
      // A message it showed is a failure of the job, as a mail's would be.
      unsigned long shown = platform::MessageBoxesShown();
      EncodeFile(input.path.c_str());
      appState.bytesPerStep = perStep;
      ++folderJob.encoded;
      if (platform::MessageBoxesShown() != shown) encodeFailed = true;
    } else if (TakeFolderInput(input.path.c_str())) {
      if (input.named) MarkInputNamed();
      DecodeInputParts();
    } else {
      ShowFolderOutcomes();
    }
    done += LengthOf(input.path);
    ShowBytesDone(done);
  }
  ReportClosedWindow();
  bool fragmentsMet = FinishDecodeJob();
  ShowFolderOutcomes();
  bool wentWrong = folderJob.stopped || folderJob.inputsUnread > 0 || encodeFailed;
  CopyWhole(appState.currentFile, caption, kPathSize);
  EndFolderJob(fragmentsMet);
  appState.inputDone = 1;
  appState.progressSteps = 0;
  SetFolderTitle("", "");
  // As after one input: a failure keeps the window open whatever Auto Close says.
  EndProgramAfterJob(wentWrong);
}
