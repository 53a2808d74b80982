// The Open and Save As dialogs: what the request shows, what an answer means.
//
// The host only shows the dialog and gives back what the user typed or
// chose. Everything else is decided here, the same for every host: where the
// dialog starts, how a relative answer is taken, the existence checks, the
// overwrite question, the fields filled on OK, and the current directory that
// follows the chosen file.
#include "platform/commdlg.h"

#include <cstring>

#include "platform/files.h"
#include "platform/host.h"

namespace {

std::vector<std::pair<std::string, std::string>> ParseFilter(const char* filter) {
  std::vector<std::pair<std::string, std::string>> pairs;
  if (filter == nullptr) return pairs;
  const char* p = filter;
  while (*p != 0) {
    std::string description = p;
    p += description.size() + 1;
    std::string pattern = p;
    pairs.emplace_back(description, pattern);
    if (*p == 0) break;
    p += pattern.size() + 1;
  }
  return pairs;
}

// Resolves the dialog's start: an initial "directory" that names a file
// starts in that file's directory with that file's name proposed; a missing
// or empty one starts in the current directory.
void ResolveStart(const OPENFILENAME& ofn, std::string* dir, std::string* proposed) {
  std::string initial = ofn.lpstrInitialDir ? ofn.lpstrInitialDir : "";
  std::string name = ofn.lpstrFile ? ofn.lpstrFile : "";
  std::string cwd = platform::CurrentDirectory();
  if (initial.empty()) {
    *dir = cwd;
  } else if (platform::IsDirectory(initial.c_str())) {
    *dir = initial;
  } else {
    std::string parent = platform::DirectoryPart(initial);
    *dir = parent.empty() ? cwd : platform::JoinPath(cwd, parent);
    if (name.empty() || name == initial) name = initial.substr(parent.size());
  }
  if (!name.empty() && name.find('/') != std::string::npos) {
    std::string parent = platform::DirectoryPart(name);
    if (platform::IsDirectory(platform::JoinPath(*dir, parent).c_str())) {
      *dir = platform::JoinPath(*dir, parent);
      name = name.substr(parent.size());
    }
  }
  if (!dir->empty() && dir->back() != '/') *dir += '/';
  *proposed = name;
}

bool CopyOut(char* buffer, DWORD size, const std::string& text) {
  if (buffer == nullptr || size == 0) return true;
  if (text.size() + 1 > size) return false;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

BOOL RunFileDialog(OPENFILENAME* ofn, bool save) {
  if (ofn == nullptr) return FALSE;
  platform::FileDialogRequest request;
  request.save = save;
  request.owner = ofn->hwndOwner;
  request.title = ofn->lpstrTitle ? ofn->lpstrTitle : (save ? "Save As" : "Open");
  request.filters = ParseFilter(ofn->lpstrFilter);
  request.filterIndex = ofn->nFilterIndex == 0 ? 1 : static_cast<int>(ofn->nFilterIndex);
  request.flags = ofn->Flags;
  request.fields = ofn;
  ResolveStart(*ofn, &request.initialDir, &request.proposedName);
  platform::Host* host = platform::CurrentHost();
  if (host == nullptr) return FALSE;
  for (;;) {
    platform::FileDialogAnswer answer = host->RunFileDialog(request);
    if (!answer.ok || answer.path.empty()) return FALSE;
    std::string path = platform::JoinPath(request.initialDir, answer.path);
    std::string dir = platform::DirectoryPart(path);
    std::string name = path.substr(dir.size());
    std::string problem;
    if (name.empty()) {
      problem = path + "\nThe file name is not valid.";
    } else if (platform::IsDirectory(path.c_str())) {
      request.initialDir = path + "/";  // choosing a directory opens it
      request.proposedName.clear();
      continue;
    } else if ((ofn->Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !platform::IsDirectory(dir.c_str())) {
      problem = path + "\nPath does not exist.\nPlease verify the correct path was given.";
    } else if ((ofn->Flags & OFN_FILEMUSTEXIST) && !platform::FileExists(path.c_str())) {
      problem = name + "\nFile not found.\nPlease verify the correct filename was given.";
    }
    if (!problem.empty()) {
      host->ShowMessageBox(problem, request.title, MB_OK | MB_ICONEXCLAMATION);
      request.proposedName = answer.path;
      continue;
    }
    if (save && (ofn->Flags & OFN_OVERWRITEPROMPT) && platform::FileExists(path.c_str())) {
      if (host->ShowMessageBox(path + " already exists.\nDo you want to replace it?", request.title,
                               MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
        request.proposedName = answer.path;
        continue;
      }
    }
    if (!CopyOut(ofn->lpstrFile, ofn->nMaxFile, path)) return FALSE;
    CopyOut(ofn->lpstrFileTitle, ofn->nMaxFileTitle, name);
    ofn->nFileOffset = static_cast<WORD>(dir.size());
    std::size_t dot = name.find_last_of('.');
    ofn->nFileExtension = static_cast<WORD>(dot == std::string::npos ? path.size() : dir.size() + dot + 1);
    if (answer.filterIndex > 0) ofn->nFilterIndex = static_cast<DWORD>(answer.filterIndex);
    // As on the original desktop, the chosen file's directory becomes current.
    if (!(ofn->Flags & OFN_NOCHANGEDIR)) platform::SetCurrentDirectory(dir.c_str());
    return TRUE;
  }
}

}  // namespace

BOOL GetOpenFileName(OPENFILENAME* ofn) { return RunFileDialog(ofn, false); }
BOOL GetSaveFileName(OPENFILENAME* ofn) { return RunFileDialog(ofn, true); }
