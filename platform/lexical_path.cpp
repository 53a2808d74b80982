// Paths as they are shown: absolute and spelt without "." or ".."
// components or doubled separators, still naming the file they named.
#include <cstdlib>
#include <string_view>

#include "platform/files.h"

namespace platform {

std::string LexicalPath(const std::string& path) {
  std::string out = "/";
  std::size_t at = 0;
  while (at < path.size()) {
    std::size_t slash = path.find('/', at);
    if (slash == std::string::npos) slash = path.size();
    std::string_view part(path.data() + at, slash - at);
    at = slash + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // Back over the last component; the root's ".." is the root.
      if (out.size() > 1) out.resize(out.find_last_of('/', out.size() - 2) + 1);
      continue;
    }
    out.append(part);
    out += '/';
  }
  bool directoryForm = path.empty() || path.back() == '/' || out.size() == 1;
  if (!directoryForm) out.pop_back();
  return out;
}

namespace {

bool HasParentStep(const std::string& path) {
  for (std::size_t at = path.find(".."); at != std::string::npos; at = path.find("..", at + 1))
    if ((at == 0 || path[at - 1] == '/') && (at + 2 == path.size() || path[at + 2] == '/')) return true;
  return false;
}

}  // namespace

// A ".." after a link leads back from where the link leads, not from the
// link: only then may the lexical spelling name another directory, and only
// then is it compared with the directory itself. The last directory asked
// about is kept, since a job's outputs come in runs into one directory.
std::string ShownDirectory(const std::string& dir) {
  static std::string asked, shown;
  if (dir == asked && !asked.empty()) return shown;
  std::string lexical = LexicalPath(dir);
  if (HasParentStep(dir) && !SameFile(lexical.c_str(), dir.c_str())) {
    if (char* real = ::realpath(dir.c_str(), nullptr)) {
      lexical = LexicalPath(std::string(real) + "/");
      std::free(real);
    }
  }
  asked = dir;
  shown = lexical;
  return shown;
}

}  // namespace platform
