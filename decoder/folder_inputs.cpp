// A folder of mail decoded as one job: its inputs one after the other, the
// messages an input would show counted instead, and one message at the end.
#include <cstdio>

#include "core/helpers.h"
#include "core/mail_files.h"
#include "decoder/decoder.h"
#include "decoder/job_endings.h"
#include "platform/standard_error.h"
#include "resources/resource_ids.h"

void StartFolderJob(std::uint32_t inputs) {
  StartDecodeJob();
  decodeJob.folder.running = 1;
  decodeJob.folder.stopped = 0;
  decodeJob.folder.inputs = inputs;
  decodeJob.folder.inputsUnread = 0;
  decodeJob.folder.firstUnread.clear();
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
  if (decodeJob.folder.running == 0) return false;
  if (id == IDS_NO_DATA) return true;  // a mail without attachments
  if (id == IDS_CANT_OPEN_INPUT || id == IDS_CANT_READ_INPUT) {
    LoadString(appState.hInstance, id, appState.messageText, kMessageSize);
    platform::SayOnStandardError(appState.messageText, caption);
    if (decodeJob.folder.inputsUnread++ == 0) decodeJob.folder.firstUnread = caption;
    return true;
  }
  decodeJob.folder.stopped = 1;
  return false;
}

void EndFolderJob() {
  decodeJob.folder.running = 0;
  if (decodeJob.folder.stopped) return;
  if (decodeJob.folder.inputsUnread > 0) {
    char format[kMessageSize];
    LoadString(appState.hInstance, IDS_MAILS_UNREAD, format, kMessageSize);
    std::snprintf(appState.messageText, kMessageSize, format, decodeJob.folder.inputsUnread, decodeJob.folder.inputs);
    MessageBox(nullptr, appState.messageText, decodeJob.folder.firstUnread.c_str(), MB_OKCANCEL);
  } else if (decodeJob.pathsWrittenCount == 0) {
    ShowDecodeMessage(IDS_NO_DATA, appState.currentFile);
  }
}

bool OutputsToCurrentDirectory() { return decodeJob.folder.running != 0 || IsInMaildir(appState.currentFile); }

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
