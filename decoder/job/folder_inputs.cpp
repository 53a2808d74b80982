// A folder of mail decoded as one job: its inputs one after the other under
// one record, and where the outputs of any job may not go.
#include "core/helpers.h"
#include "core/mail_files.h"
#include "decoder/job/decode_job.h"
#include "resources/resource_ids.h"

void StartFolderJob(std::uint32_t inputs) {
  StartDecodeJob();
  folderJob = FolderJob{};
  folderJob.running = true;
  folderJob.inputs = inputs;
}

bool TakeFolderInput(const char* path) {
  appState.inputDone = 0;
  appState.inputOpen = 0;
  appState.partEnded = 0;
  decodeJob.inputNamed = false;
  if (CopyWhole(appState.currentFile, path, kPathSize)) return true;
  appState.currentFile[0] = 0;
  RecordOutcome(IDS_CANT_OPEN_INPUT, path);
  return false;
}

bool OutputsToCurrentDirectory() { return folderJob.running || decodeInput.inMaildir || decodeInput.noDirectory; }

bool RefuseMailStoreOutput(const char* input, bool isFolder) {
  if (ListsOnly()) return false;  // a listing writes nowhere
  // The Maildir the input lies in or is: its cur/, new/ and tmp/ are known
  // by what they are even where no path or mount leads from the output's
  // place to them.
  std::string inputsMaildir = MaildirOfInput(input, isFolder);
  // Where the outputs may land: the run's output directory, else the
  // decoding output directory when it is set; else
  // the current directory (named parts, a folder job, a mail in a Maildir)
  // and, for other single inputs, the input's own directory.
  std::vector<std::string> places;
  if (appState.runOutputDir[0] != 0) {
    places.push_back(appState.runOutputDir);
  } else if (appState.decOutputDirEmpty == 0 && appState.decOutputDir[0] != 0) {
    places.push_back(appState.decOutputDir);
  } else {
    places.push_back(platform::CurrentDirectory());
    if (!isFolder && inputsMaildir.empty()) places.push_back(DirectoryOfPath(input));
  }
  for (const std::string& place : places) {
    if (!IsMailStoreDirectory(place) && !IsStoreDirectoryOf(place, inputsMaildir) &&
        !(isFolder && platform::SameFile(place.c_str(), input)))
      continue;
    RecordOutcome(IDS_CANT_OPEN_OUTPUT, place.c_str());
    return true;
  }
  return false;
}
