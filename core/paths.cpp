// Splitting paths, the extensions that mark a file to be decoded, and the
// path that names standard input.
#include <cstring>

#include "core/helpers.h"
#include "platform/text_helpers.h"

namespace {
bool IsSeparator(char c) { return c == '\\' || c == '/'; }
}  // namespace

void SplitPath(const char* path, char* drive, char* dir, char* name, char* ext) {
  drive[0] = dir[0] = name[0] = ext[0] = 0;
  if (path == nullptr) return;
  std::size_t len = std::strlen(path);
  if (len > kPathSize - 1) len = kPathSize - 1;
  std::size_t start = 0;
  if (len >= 2 && path[1] == ':') {
    drive[0] = path[0];
    drive[1] = ':';
    drive[2] = 0;
    start = 2;
  }
  std::size_t dirEnd = start;  // one past the last separator
  for (std::size_t i = start; i < len; ++i)
    if (IsSeparator(path[i])) dirEnd = i + 1;
  std::memcpy(dir, path + start, dirEnd - start);
  dir[dirEnd - start] = 0;
  std::size_t extStart = len;
  for (std::size_t i = len; i > dirEnd; --i) {
    if (path[i - 1] == '.') {
      extStart = i - 1;
      break;
    }
  }
  std::memcpy(name, path + dirEnd, extStart - dirEnd);
  name[extStart - dirEnd] = 0;
  std::memcpy(ext, path + extStart, len - extStart);
  ext[len - extStart] = 0;
}

std::string WithTrailingSeparator(std::string dir) {
  if (dir.empty() || !IsSeparator(dir.back())) dir += '/';
  return dir;
}

std::string DirectoryOfPath(const char* path) {
  char drive[4], dir[kPathSize], name[kPathSize], ext[kPathSize];
  SplitPath(path, drive, dir, name, ext);
  return std::string(drive) + dir;
}

bool IsStandardInput(const char* path) { return path != nullptr && std::strcmp(path, kStandardInputPath) == 0; }

const char* InputShownAs(const char* path) { return IsStandardInput(path) ? kStandardInputName : path; }

bool IsEncodedFileName(const char* path) {
  if (path == nullptr) return false;
  // The extension as SplitPath gives it, found from the end so that a path
  // too long for its buffers still goes to the job that refuses it.
  std::size_t len = std::strlen(path);
  std::size_t dot = len;
  while (dot > 0 && path[dot - 1] != '.' && !IsSeparator(path[dot - 1])) --dot;
  if (dot == 0 || path[dot - 1] != '.') return false;
  const char* ext = path + dot - 1;
  // Saved mail (.eml one message, .mbox many) is text like the rest; the
  // files of the other encodings and containers the decoder reads out are
  // known by their extensions, and Outlook's TNEF attachment by its name.
  static constexpr const char* kEncoded[] = {".txt", ".b64", ".enc", ".eml", ".mbox", ".ync", ".yenc",
                                             ".uue", ".uu",  ".hqx", ".msg", ".p7m",  ".tnef"};
  // Only the ASCII letters fold: a byte of a UTF-8 name never matches.
  for (const char* wanted : kEncoded)
    if (platform::EqualIgnoringCase(ext, wanted)) return true;
  std::size_t base = dot - 1;
  while (base > 0 && !IsSeparator(path[base - 1])) --base;
  return platform::EqualIgnoringCase(path + base, "winmail.dat");
}

bool CopyWhole(char* dst, const char* src, std::size_t size) {
  std::size_t n = src ? std::strlen(src) : 0;
  if (n >= size) return false;
  if (n > 0) std::memmove(dst, src, n);
  dst[n] = 0;
  return true;
}
