// A folder of mail decoded as one job: its inputs one after the other, the
// messages an input would show counted instead, and one message at the end.
#include <cstdio>

#include "core/helpers.h"
#include "core/mail_files.h"
#include "decoder/decoder.h"
#include "decoder/job_endings.h"
#include "platform/standard_error.h"
#include "resources/resource_ids.h"

FolderJob folderJob;

void StartFolderJob(std::uint32_t inputs) {
  StartDecodeJob();
  folderJob.running = 1;
  folderJob.stopped = 0;
  folderJob.inputs = inputs;
  folderJob.inputsUnread = 0;
  folderJob.firstUnread.clear();
}

bool TakeFolderInput(const char* path) {
  appState.inputDone = 0;
  appState.inputOpen = 0;
  appState.partEnded = 0;
  if (CopyWhole(appState.currentFile, path, kPathSize)) return true;
  appState.currentFile[0] = 0;
  FolderJobTakesMessage(IDS_CANT_OPEN_INPUT, path);
  return false;
}

bool FolderJobTakesMessage(unsigned id, const char* caption) {
  if (folderJob.running == 0) return false;
  if (id == IDS_NO_DATA) return true;  // a mail without attachments
  if (id == IDS_CANT_OPEN_INPUT || id == IDS_CANT_READ_INPUT) {
    LoadString(appState.hInstance, id, appState.messageText, kMessageSize);
    platform::SayOnStandardError(appState.messageText, caption);
    if (folderJob.inputsUnread++ == 0) folderJob.firstUnread = caption;
    return true;
  }
  folderJob.stopped = 1;
  return false;
}

void EndFolderJob() {
  folderJob.running = 0;
  if (folderJob.stopped) return;
  if (folderJob.inputsUnread > 0) {
    char format[kMessageSize];
    LoadString(appState.hInstance, IDS_MAILS_UNREAD, format, kMessageSize);
    std::snprintf(appState.messageText, kMessageSize, format, folderJob.inputsUnread, folderJob.inputs);
    MessageBox(nullptr, appState.messageText, folderJob.firstUnread.c_str(), MB_OKCANCEL);
  } else if (decodeJob.pathsWrittenCount == 0) {
    ShowDecodeMessage(IDS_NO_DATA, appState.currentFile);
  }
}

bool OutputsToCurrentDirectory() { return folderJob.running != 0 || IsInMaildir(appState.currentFile); }

bool RefuseMailStoreOutput(const char* input, bool isFolder) {
  // Where the outputs may land: the output directory when it is set; else
  // the current directory (named parts, a folder job, a mail in a Maildir)
  // and, for other single inputs, the input's own directory.
  std::vector<std::string> places;
  if (appState.decOutputDirEmpty == 0 && appState.decOutputDir[0] != 0) {
    places.push_back(appState.decOutputDir);
  } else {
    places.push_back(platform::CurrentDirectory());
    if (!isFolder && !IsInMaildir(input)) places.push_back(DirectoryOfPath(input));
  }
  for (const std::string& place : places) {
    if (!IsMailStoreDirectory(place) && !(isFolder && platform::SameFile(place.c_str(), input))) continue;
    ShowDecodeMessage(IDS_CANT_OPEN_OUTPUT, place.c_str());
    return true;
  }
  return false;
}
