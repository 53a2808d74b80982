// File services over the operating system.
#include "platform/files.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::int64_t FileLength(const char* path) {
  struct stat st;
  if (path == nullptr || ::stat(path, &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

bool FileExists(const char* path) {
  struct stat st;
  return path != nullptr && ::stat(path, &st) == 0;
}

bool IsDirectory(const char* path) {
  struct stat st;
  return path != nullptr && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const char* path) {
  struct stat st;
  return path != nullptr && ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFlowingFile(const char* path) {
  struct stat st;
  return path != nullptr && ::stat(path, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode));
}

bool IsSystemDirectory(const std::string& dir) {
  char resolved[PATH_MAX];
  if (::realpath(dir.empty() ? "." : dir.c_str(), resolved) == nullptr) return false;
  std::string_view path = resolved;
  auto isOrUnder = [&path](std::string_view top) {
    return path.substr(0, top.size()) == top && (path.size() == top.size() || path[top.size()] == '/');
  };
  return path == "/dev" || isOrUnder("/proc") || isOrUnder("/sys");
}

bool ListDirectory(const char* path, std::vector<std::string>* names, int* error) {
  names->clear();
  int ignored;
  if (error == nullptr) error = &ignored;
  *error = ENOENT;
  DIR* dir = path != nullptr ? ::opendir(path) : nullptr;
  if (dir == nullptr) {
    if (path != nullptr) *error = errno;
    return false;
  }
  // readdir gives null at the end and on a failure, which alone sets errno.
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names->push_back(std::move(name));
  }
  *error = errno;
  ::closedir(dir);
  std::sort(names->begin(), names->end());
  return *error == 0;
}

std::string CurrentDirectory() {
  char buf[PATH_MAX];
  if (::getcwd(buf, sizeof buf) == nullptr) return std::string();
  return buf;
}

bool SetCurrentDirectory(const char* path) { return path != nullptr && ::chdir(path) == 0; }

bool SameFile(const char* a, const char* b) {
  struct stat sa, sb;
  if (a == nullptr || b == nullptr || ::stat(a, &sa) != 0 || ::stat(b, &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string DirectoryPart(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string JoinPath(const std::string& base, const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  std::string b = base.empty() ? CurrentDirectory() : base;
  if (!b.empty() && b.back() != '/') b += '/';
  return b + path;
}

std::string ProgramDirectory() {
  static const std::string directory = [] {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string("./");
    buf[n] = 0;
    return DirectoryPart(buf);
  }();
  return directory;
}

bool MakeDirectories(const std::string& path) {
  if (IsDirectory(path.c_str())) return true;
  // Each missing level in turn from the top; one made by another process
  // meanwhile is as good as one made here.
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    std::string level = path.substr(0, slash);
    if (!level.empty() && ::mkdir(level.c_str(), 0777) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  if (IsDirectory(path.c_str())) return true;
  errno = ENOTDIR;
  return false;
}

}  // namespace platform
