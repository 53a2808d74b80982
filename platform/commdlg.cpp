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
#include "platform/internal/state.h"

namespace {

using platform::DirectoryPart;
using platform::IsDirectory;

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

// An absolute path without empty, "." and ".." steps, as the user would read
// it; a trailing '/' stays. Relative paths (no current directory) are left.
std::string Normalize(const std::string& path) {
  if (path.empty() || path[0] != '/') return path;
  std::vector<std::string> steps;
  std::size_t i = 1;
  while (i <= path.size()) {
    std::size_t slash = path.find('/', i);
    if (slash == std::string::npos) slash = path.size();
    std::string step = path.substr(i, slash - i);
    if (step == "..") {
      if (!steps.empty()) steps.pop_back();
    } else if (!step.empty() && step != ".") {
      steps.push_back(step);
    }
    i = slash + 1;
  }
  std::string out;
  for (const auto& step : steps) out += "/" + step;
  if (out.empty() || path.back() == '/') out += '/';
  return out;
}

std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

// Where the dialog starts and the name it proposes. An initial "directory"
// that names a file starts in that file's directory with its name proposed;
// an empty one, or one whose directory is missing, starts in the current
// directory. A proposed name with a directory of its own starts there.
void ResolveStart(const OPENFILENAME& ofn, std::string* dir, std::string* proposed) {
  std::string cwd = platform::CurrentDirectory();
  std::string initial = ofn.lpstrInitialDir ? ofn.lpstrInitialDir : "";
  std::string name = ofn.lpstrFile ? ofn.lpstrFile : "";
  std::string start = cwd;
  if (!initial.empty()) {
    std::string full = Normalize(platform::JoinPath(cwd, initial));
    if (IsDirectory(full.c_str())) {
      start = full;
    } else {
      std::string parent = DirectoryPart(full);
      if (IsDirectory(parent.c_str())) start = parent;
      if (name.empty() || name == initial) name = full.substr(parent.size());
    }
  }
  if (name.find('/') != std::string::npos) {
    std::string full = Normalize(platform::JoinPath(start, name));
    std::string parent = DirectoryPart(full);
    if (IsDirectory(parent.c_str())) {
      start = parent;
      name = full.substr(parent.size());
    }
  }
  *dir = WithSlash(start);
  *proposed = name;
}

// The text of a check that failed, or "" when `path` may be taken.
std::string Problem(const std::string& path, const std::string& dir, const std::string& name, DWORD flags) {
  if (name.empty()) return path + "\nThe file name is not valid.";
  if ((flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !IsDirectory(dir.c_str()))
    return path + "\nPath does not exist.\nPlease verify the correct path was given.";
  if ((flags & OFN_FILEMUSTEXIST) && !platform::FileExists(path.c_str()))
    return name + "\nFile not found.\nPlease verify the correct filename was given.";
  return "";
}

// Shows the dialog until the user cancels or gives an answer that passes the
// checks; gives that answer as a full path in `*path`.
bool Ask(platform::Host* host, platform::FileDialogRequest& request, const OPENFILENAME& ofn, std::string* path) {
  for (;;) {
    platform::FileDialogAnswer answer = host->RunFileDialog(request);
    if (!answer.ok || answer.path.empty()) return false;
    if (answer.filterIndex > 0) request.filterIndex = answer.filterIndex;  // kept for a new ask
    std::string full = Normalize(platform::JoinPath(request.initialDir, answer.path));
    if (IsDirectory(full.c_str())) {  // choosing a directory opens it
      request.initialDir = WithSlash(full);
      request.proposedName.clear();
      continue;
    }
    std::string dir = DirectoryPart(full);
    std::string name = full.substr(dir.size());
    if (!name.empty() && name.find('.') == std::string::npos && ofn.lpstrDefExt != nullptr && ofn.lpstrDefExt[0] != 0) {
      name = name + "." + ofn.lpstrDefExt;
      full = dir + name;
    }
    std::string problem = Problem(full, dir, name, ofn.Flags);
    if (!problem.empty()) {
      host->ShowMessageBox(problem, request.title, MB_OK | MB_ICONEXCLAMATION);
      request.proposedName = answer.path;
      continue;
    }
    if (request.save && (ofn.Flags & OFN_OVERWRITEPROMPT) && platform::FileExists(full.c_str()) &&
        host->ShowMessageBox(full + " already exists.\nDo you want to replace it?", request.title,
                             MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
      request.proposedName = answer.path;
      continue;
    }
    *path = full;
    return true;
  }
}

BOOL RunFileDialog(OPENFILENAME* ofn, bool save) {
  if (ofn == nullptr || ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) return FALSE;
  platform::Host* host = platform::CurrentHost();
  if (host == nullptr) return FALSE;
  platform::FileDialogRequest request;
  request.save = save;
  request.owner = ofn->hwndOwner;
  request.title = ofn->lpstrTitle ? ofn->lpstrTitle : (save ? "Save As" : "Open");
  request.filters = ParseFilter(ofn->lpstrFilter);
  // 0 shows the first pair; an index past the list does too.
  int count = static_cast<int>(request.filters.size());
  int index = static_cast<int>(ofn->nFilterIndex);
  const int firstIndex = index >= 1 && index <= count ? index : 1;
  request.filterIndex = firstIndex;
  request.filterIndexGiven = index != 0;
  request.flags = ofn->Flags;
  request.fields = ofn;
  ResolveStart(*ofn, &request.initialDir, &request.proposedName);

  // Modal: the owner takes no input while the dialog stands.
  bool held = platform::detail::HoldWindow(ofn->hwndOwner);
  std::string path;
  bool chosen = Ask(host, request, *ofn, &path);
  platform::detail::ReleaseWindow(ofn->hwndOwner, held);
  if (!chosen) return FALSE;

  std::string dir = DirectoryPart(path);
  std::string name = path.substr(dir.size());
  // Both buffers must take their text whole: a path cut short names another file.
  if (path.size() + 1 > ofn->nMaxFile) return FALSE;
  bool wantsTitle = ofn->lpstrFileTitle != nullptr && ofn->nMaxFileTitle > 0;
  if (wantsTitle && name.size() + 1 > ofn->nMaxFileTitle) return FALSE;
  std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
  if (wantsTitle) std::memcpy(ofn->lpstrFileTitle, name.c_str(), name.size() + 1);
  ofn->nFileOffset = static_cast<WORD>(dir.size());
  std::size_t dot = name.find_last_of('.');
  ofn->nFileExtension = static_cast<WORD>(dot == std::string::npos ? path.size() : dir.size() + dot + 1);
  if (request.filterIndex != firstIndex) ofn->nFilterIndex = static_cast<DWORD>(request.filterIndex);
  // The chosen file's directory becomes current, so that the next dialog and a
  // relative name typed into it start where the user just was.
  if (!(ofn->Flags & OFN_NOCHANGEDIR)) platform::SetCurrentDirectory(dir.c_str());
  return TRUE;
}

}  // namespace

BOOL GetOpenFileName(OPENFILENAME* ofn) { return RunFileDialog(ofn, false); }
BOOL GetSaveFileName(OPENFILENAME* ofn) { return RunFileDialog(ofn, true); }
