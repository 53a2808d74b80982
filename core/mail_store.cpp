// Where a mail program keeps its messages: the cur/, new/ and tmp/ of a
// Maildir, which a mail server reads as messages whatever is put there.
#include "core/helpers.h"
#include "core/mail_files.h"

namespace {

std::string InDirectory(const std::string& dir, const char* name) {
  return WithTrailingSeparator(dir.empty() ? "." : dir) + name;
}

}  // namespace

bool IsMaildir(const std::string& dir) {
  return platform::IsDirectory(InDirectory(dir, "cur").c_str()) && platform::IsDirectory(InDirectory(dir, "new").c_str());
}

bool IsMailStoreDirectory(const std::string& dir) {
  // Compared as files, so that a link or another spelling of the same
  // directory is known too.
  std::string parent = InDirectory(dir, "..");
  if (!IsMaildir(parent)) return false;
  std::string self = dir.empty() ? "." : dir;
  for (const char* store : {"cur", "new", "tmp"})
    if (platform::SameFile(self.c_str(), InDirectory(parent, store).c_str())) return true;
  return false;
}

bool IsInMaildir(const char* path) { return IsMailStoreDirectory(DirectoryOfPath(path)); }
