// The inputs of one run: files, folders and standard input, as one job.
#include <set>
#include <string>

#include "core/helpers.h"
#include "core/mail_files.h"
#include "platform/files.h"
#include "resources/resource_ids.h"
#include "shell/shell_internal.h"

namespace {

bool IsStandardInput(const std::string& path) { return path == kStandardInputPath; }

// Whether `path` is decoded (a mail, standard input, or anything that
// cannot be looked at, whose open then fails as an input's) or encoded.
bool IsDecoded(const std::string& path) {
  if (IsStandardInput(path) || !platform::IsRegularFile(path.c_str())) return true;
  return IsEncodedFileName(path.c_str()) || FileLooksLikeMail(path.c_str());
}

// Adds a folder's mails; a folder that cannot be listed is an input that
// cannot be read, said and counted by the job as a mail would be.
void AddFolder(const std::string& folder, std::vector<JobInput>* inputs) {
  std::vector<std::string> mails;
  if (folder.size() >= kPathSize || !ListFolderMails(folder.c_str(), &mails)) {
    inputs->push_back({folder, false});
    return;
  }
  for (std::string& mail : mails) inputs->push_back({std::move(mail), false});
}

// Before the job: where its outputs land must be no mail store and no
// folder it decodes. Each folder is checked as a folder job checks it, and
// the files once for each directory they lie in.
bool RefusedByAnyInput(const std::vector<std::string>& paths) {
  std::set<std::string> dirsSeen;
  for (const std::string& path : paths) {
    if (IsStandardInput(path)) continue;
    bool folder = platform::IsDirectory(path.c_str());
    if (!folder && !dirsSeen.insert(DirectoryOfPath(path.c_str())).second) continue;
    if (RefuseMailStoreOutput(path.c_str(), folder)) return true;
  }
  return false;
}

}  // namespace

void RunInputs(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  if (paths.size() == 1) return RunJobFor(paths[0].c_str());
  ResetJobState(appState.hMainWnd);
  if (RefusedByAnyInput(paths)) return ShowOutcomes();
  std::vector<JobInput> inputs;
  for (const std::string& path : paths) {
    if (!IsStandardInput(path) && platform::IsDirectory(path.c_str())) AddFolder(path, &inputs);
    else inputs.push_back({path, !IsDecoded(path), true});
  }
  std::string title = paths[0] + " and " + std::to_string(paths.size() - 1) + " more";
  RunInputsAsOneJob(inputs, title, paths[0].c_str());
}
