// Private profile (INI) files in the user's configuration directory.
//
// Reading takes the file line by line with a bounded line length, so a file
// of binary garbage or of many megabytes costs time in proportion to its size
// and never more memory than one line. Writing edits the one line concerned
// and keeps every other byte of the file, then replaces the file whole
// through a safe write, under a lock that keeps two instances from losing
// each other's change.
#include "platform/profile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "platform/app_name.h"
#include "platform/safe_write.h"
#include "platform/testing.h"
#include "platform/text_helpers.h"

namespace {

// Lines longer than this are read as their first kMaxLine bytes; no key the
// application writes comes near it.
constexpr std::size_t kMaxLine = 8192;
// A file larger than this is not rewritten: it is not a settings file.
constexpr long long kMaxRewrite = 64LL * 1024 * 1024;

using platform::EqualIgnoringCase;
using platform::kWhiteSpace;

bool IsBlank(char c) { return kWhiteSpace.find(c) != std::string_view::npos; }

// A settings file's line may end in CR LF, and a hand edit may leave any
// white space around a name or a value.
std::string TrimLine(std::string_view s) { return platform::Trim(s, kWhiteSpace); }

// What one line of an INI file says.
enum class LineKind { kOther, kSection, kEntry };
struct ParsedLine {
  LineKind kind = LineKind::kOther;
  std::string name;   // the section's or the key's name, trimmed
  std::string value;  // an entry's value, trimmed and unquoted
};

ParsedLine Parse(const std::string& raw) {
  ParsedLine p;
  std::string line = TrimLine(raw);
  if (line.empty() || line[0] == ';' || line[0] == '#') return p;
  if (line[0] == '[') {
    std::size_t close = line.find(']');
    if (close == std::string::npos) return p;
    p.kind = LineKind::kSection;
    p.name = TrimLine(line.substr(1, close - 1));
    return p;
  }
  std::size_t eq = line.find('=');
  if (eq == std::string::npos) return p;
  p.kind = LineKind::kEntry;
  p.name = TrimLine(line.substr(0, eq));
  p.value = TrimLine(line.substr(eq + 1));
  // A value written with blanks at either end is kept in double quotes.
  if (p.value.size() >= 2 && p.value.front() == '"' && p.value.back() == '"')
    p.value = p.value.substr(1, p.value.size() - 2);
  return p;
}

// Reads the next line (without its LF) into `line`, at most kMaxLine bytes of
// it; the rest of a longer line is skipped. False at the end of the file.
bool NextLine(std::FILE* f, std::string* line) {
  line->clear();
  int c = std::getc(f);
  if (c == EOF) return false;
  while (c != EOF && c != '\n') {
    if (line->size() < kMaxLine) line->push_back(static_cast<char>(c));
    c = std::getc(f);
  }
  return true;
}

// The entries of one settings file as last read, in file order, so that the
// lookups of a start-up share one read of it. The file is read again when its
// identity, size or times of change differ from those read: an edit by hand,
// another instance's write, or this one's (a write replaces the file whole,
// under the lock, from what it reads there at that moment). A file written
// less than a second before it was read is read at every lookup: a file
// system's clock may tick more coarsely than that, and an edit in the same
// tick and of the same size would look like the version read.
struct CachedEntry {
  std::string section, key, value;
};
struct CachedFile {
  bool valid = false;
  std::string path;
  struct stat id {};
  std::vector<CachedEntry> entries;
};
// A larger file is searched line by line at each lookup instead: it is not a
// settings file, and its entries are not worth keeping.
constexpr off_t kMaxCached = 1024 * 1024;
unsigned long gSettingsReads = 0;

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool SameVersion(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && SameTime(a.st_mtim, b.st_mtim) &&
         SameTime(a.st_ctim, b.st_ctim);
}

bool ChangedLongAgo(const struct stat& st) {
  struct timespec now;
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
  return now.tv_sec - st.st_mtim.tv_sec >= 2;  // at least a whole second between them
}

// Calls `visit(section, key, value)` for each entry of `f` in order until it
// returns true; gives whether one did. Entries before the first section
// header belong to no section.
template <typename Visit>
bool ForEachEntry(std::FILE* f, Visit visit) {
  std::string section, line;
  bool inSection = false;
  while (NextLine(f, &line)) {
    ParsedLine p = Parse(line);
    if (p.kind == LineKind::kSection) {
      section = std::move(p.name);
      inSection = true;
    } else if (p.kind == LineKind::kEntry && inSection && visit(section, p.name, p.value)) {
      return true;
    }
  }
  return false;
}

// Finds the value of `key` in `section`; false when the file, the section or
// the key is missing. The first entry of that name wins.
bool Lookup(const char* section, const char* key, const char* fileName, std::string* value) {
  static CachedFile cache;
  if (section == nullptr || key == nullptr) return false;
  std::string path = platform::ProfilePath(fileName);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;  // a pipe would block
  auto matches = [&](const std::string& s, const std::string& k, const std::string& v) {
    if (!EqualIgnoringCase(s, section) || !EqualIgnoringCase(k, key)) return false;
    *value = v;
    return true;
  };
  auto fromCache = [&] {
    for (const CachedEntry& e : cache.entries)
      if (matches(e.section, e.key, e.value)) return true;
    return false;
  };
  if (cache.valid && cache.path == path && SameVersion(cache.id, st)) return fromCache();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  ++gSettingsReads;
  bool found = false;
  if (::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxCached) {
    cache.valid = false;
    cache.entries.clear();
    ForEachEntry(f, [&](const std::string& s, const std::string& k, const std::string& v) {
      cache.entries.push_back({s, k, v});
      return false;
    });
    // A file that changed while it was read is not kept: its time of change
    // would not say which version the entries are.
    struct stat after;
    cache.valid = ::fstat(::fileno(f), &after) == 0 && SameVersion(after, st) && ChangedLongAgo(st);
    cache.path = path;
    cache.id = st;
    found = fromCache();
  } else {
    found = ForEachEntry(f, matches);
  }
  std::fclose(f);
  return found;
}

// The reason of the last WritePrivateProfileString that failed.
int gWriteError = 0;

// The helpers of a write below give false with the system's reason (an
// errno value) in *error, or 0 for a refusal of the file's own (a settings
// file too large to rewrite).

// A file where a directory of the path should be is refused as the kernel
// refuses a path through it (ENOTDIR).
bool MakeDirectories(const std::string& dir, int* error) {
  if (dir.empty()) return true;
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) *error = ENOTDIR;
    return S_ISDIR(st.st_mode);
  }
  std::size_t slash = dir.find_last_of('/', dir.size() > 1 ? dir.size() - 2 : 0);
  if (slash != std::string::npos && slash > 0 && !MakeDirectories(dir.substr(0, slash), error)) return false;
  if (::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST) return true;
  *error = errno;
  return false;
}

bool ReadWhole(const std::string& path, std::string* bytes, int* error) {
  bytes->clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return true;  // a missing file is an empty one
    *error = errno;
    return false;
  }
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0;
  *error = ok ? 0 : errno;
  if (ok && S_ISDIR(st.st_mode)) *error = EISDIR;
  ok = ok && S_ISREG(st.st_mode) && st.st_size <= kMaxRewrite;
  char buf[65536];
  while (ok) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = errno;
      ok = false;
    }
    if (n <= 0) break;
    bytes->append(buf, static_cast<std::size_t>(n));
    if (static_cast<long long>(bytes->size()) > kMaxRewrite) ok = false;
  }
  ::close(fd);
  return ok;
}

bool ReplaceFile(const std::string& path, const std::string& bytes, int* error) {
  platform::SafeWrite w;
  bool ok = platform::SafeWriteOpen(&w, path.c_str(), platform::kSettingsFilePolicy) ==
                platform::SafeWriteOpenResult::kOpened &&
            platform::SafeWriteBytes(&w, bytes.data(), bytes.size());
  if (ok) ok = platform::SafeWriteCommit(&w);
  else platform::SafeWriteCancel(&w);
  *error = ok ? 0 : w.error;
  return ok;
}

// How long a change waits for a lock that another process holds before it
// goes ahead without it: a lock left held (a stopped process) must not stop
// the program for ever.
constexpr int kLockWaitMilliseconds = 5000;
constexpr int kLockPollMilliseconds = 20;

// Holds the lock on changes to the settings file at `path` while it lives.
// The lock is on a file beside it that is never replaced: a lock on the
// settings file itself would be lost with the file at each rename, and two
// instances would each edit what they read and lose the other's change.
//
// A link at the lock's name is never followed (it could create a file where
// it points): the change is then made without the lock, as it is when the
// lock is not free in time; both are said on standard error. The change
// cannot be made when the lock cannot be had otherwise (a directory there, a
// directory that cannot be written).
class SettingsLock {
 public:
  explicit SettingsLock(const std::string& path) {
    std::string lockPath = path + ".lock";
    // O_NONBLOCK: a FIFO planted there cannot hold the open.
    fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd_ < 0) {
      error_ = errno;
      // O_NOFOLLOW's answer for a link (ELOOP); a link to a directory too.
      struct stat st;
      usable_ = ::lstat(lockPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
      if (usable_) Say("is a link, not followed");
      return;
    }
    for (int waited = 0;; waited += kLockPollMilliseconds) {
      if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK || waited >= kLockWaitMilliseconds) break;
      ::usleep(kLockPollMilliseconds * 1000);
    }
    ::close(fd_);
    fd_ = -1;
    Say("is held by another process");
  }
  ~SettingsLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  SettingsLock(const SettingsLock&) = delete;
  SettingsLock& operator=(const SettingsLock&) = delete;
  // The change may be made: under the lock, or without it as said.
  bool usable() const { return usable_; }
  // Why the lock could not be had, when the change cannot be made.
  int error() const { return error_; }

 private:
  static void Say(const char* what) {
    std::fprintf(stderr, "%s: the settings lock %s; the change is made without it\n",
                 platform::ApplicationProgramName().c_str(), what);
  }
  int fd_ = -1;
  bool usable_ = true;
  int error_ = 0;
};

// The entry line for `key` and `value`, quoting a value that a reader would
// otherwise trim or unquote.
std::string EntryLine(const char* key, const std::string& value) {
  bool quote = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) ||
                                  (value.size() >= 2 && value.front() == '"' && value.back() == '"'));
  return std::string(key) + "=" + (quote ? "\"" + value + "\"" : value);
}

struct RawLine {
  std::size_t begin;  // offset of the line's first byte
  std::size_t end;    // offset just past its content (before CR LF or LF)
  std::size_t next;   // offset of the next line
};

std::vector<RawLine> SplitLines(const std::string& text) {
  std::vector<RawLine> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t lf = text.find('\n', pos);
    std::size_t next = lf == std::string::npos ? text.size() : lf + 1;
    std::size_t end = lf == std::string::npos ? text.size() : lf;
    if (end > pos && text[end - 1] == '\r') --end;
    lines.push_back({pos, end, next});
    pos = next;
  }
  return lines;
}

// The file's text with the entry set (value non-null) or removed (null), or
// the whole section removed (key null).
std::string Edit(const std::string& text, const char* section, const char* key, const char* value) {
  std::vector<RawLine> lines = SplitLines(text);
  std::string eol = "\n";
  if (!lines.empty() && lines[0].next - lines[0].end == 2) eol = "\r\n";

  long sectionLine = -1;   // the first header of the section
  long lastContent = -1;   // the section's last non-blank line
  long keyLine = -1;
  std::vector<std::pair<std::size_t, std::size_t>> cut;  // byte ranges to remove
  bool inSection = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string raw = text.substr(lines[i].begin, lines[i].end - lines[i].begin);
    if (raw.size() > kMaxLine) raw.resize(kMaxLine);
    ParsedLine p = Parse(raw);
    if (p.kind == LineKind::kSection) {
      inSection = EqualIgnoringCase(p.name, section);
      if (inSection && sectionLine < 0) sectionLine = static_cast<long>(i);
      if (inSection) lastContent = static_cast<long>(i);
      if (inSection && key == nullptr) cut.push_back({lines[i].begin, lines[i].next});
      continue;
    }
    if (!inSection) continue;
    if (key == nullptr) {
      cut.push_back({lines[i].begin, lines[i].next});
      continue;
    }
    if (!TrimLine(raw).empty()) lastContent = static_cast<long>(i);
    if (p.kind == LineKind::kEntry && EqualIgnoringCase(p.name, key) && keyLine < 0) keyLine = static_cast<long>(i);
  }

  if (key == nullptr) {
    std::string out;
    std::size_t pos = 0;
    for (auto& c : cut) {
      out.append(text, pos, c.first - pos);
      pos = c.second;
    }
    out.append(text, pos, std::string::npos);
    return out;
  }
  if (keyLine >= 0) {
    const RawLine& l = lines[static_cast<std::size_t>(keyLine)];
    if (value == nullptr) return text.substr(0, l.begin) + text.substr(l.next);
    return text.substr(0, l.begin) + EntryLine(key, value) + text.substr(l.end);
  }
  if (value == nullptr) return text;
  std::string entry = EntryLine(key, value) + eol;
  if (sectionLine >= 0) {
    const RawLine& l = lines[static_cast<std::size_t>(lastContent)];
    std::string before = text.substr(0, l.next);
    if (text[l.next - 1] != '\n') before += eol;  // the last line had no line end (a lone CR is none)
    return before + entry + text.substr(l.next);
  }
  std::string out = text;
  if (!out.empty() && out.back() != '\n') out += eol;
  if (!out.empty() && !lines.empty() && !TrimLine(text.substr(lines.back().begin)).empty()) out += eol;
  return out + "[" + section + "]" + eol + entry;
}

bool ValidName(const char* name, const char* forbidden) {
  if (name == nullptr) return true;
  std::string n = TrimLine(name);
  return !n.empty() && n.size() == std::strlen(name) && std::strpbrk(name, forbidden) == nullptr;
}

}  // namespace

namespace platform {

unsigned long ProfileFileReads() { return gSettingsReads; }

std::string ProfilePath(const char* fileName) {
  std::string name = fileName ? fileName : "";
  if (name.find('/') != std::string::npos) return name;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  std::string dir = xdg != nullptr && xdg[0] == '/' ? std::string(xdg)  // a relative value is ignored, as the XDG rules say
                    : home != nullptr && home[0] != 0 ? std::string(home) + "/.config"
                                                      : std::string(".");
  if (dir.back() != '/') dir.push_back('/');
  return dir + name;
}

}  // namespace platform

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName) {
  std::string value;
  if (!Lookup(section, key, fileName, &value)) return static_cast<UINT>(defaultValue);
  // The leading digits count, as the desktop reads them: "2x" is 2, "x" is 0.
  std::size_t i = 0;
  bool negative = false;
  if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
  long long n = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
    if (n < INT_MAX) n = n * 10 + (value[i] - '0');
  if (n > INT_MAX) n = INT_MAX;
  return static_cast<UINT>(static_cast<int>(negative ? -n : n));
}

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size,
                            LPCSTR fileName) {
  if (buffer == nullptr || size <= 0) return 0;
  std::string value;
  if (!Lookup(section, key, fileName, &value)) value = defaultValue ? defaultValue : "";
  std::size_t n = value.size();
  if (n > static_cast<std::size_t>(size - 1)) n = static_cast<std::size_t>(size - 1);
  std::memcpy(buffer, value.data(), n);
  buffer[n] = 0;
  return static_cast<int>(std::strlen(buffer));
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  gWriteError = 0;
  if (!ValidName(section, "[]\r\n") || section == nullptr || !ValidName(key, "=[\r\n")) return FALSE;
  std::string v;
  if (value != nullptr) {
    v = value;
    std::size_t lineEnd = v.find_first_of("\r\n");  // one entry is one line
    if (lineEnd != std::string::npos) v.resize(lineEnd);
  }
  std::string path = platform::ProfilePath(fileName);
  std::string dir = path.substr(0, path.find_last_of('/') + 1);
  if (!MakeDirectories(dir.size() > 1 ? dir.substr(0, dir.size() - 1) : dir, &gWriteError)) return FALSE;
  SettingsLock lock(path);
  if (!lock.usable()) {
    gWriteError = lock.error();
    return FALSE;
  }
  std::string text;
  if (!ReadWhole(path, &text, &gWriteError)) return FALSE;
  std::string edited = Edit(text, section, key, value ? v.c_str() : nullptr);
  if (edited == text) return TRUE;
  return ReplaceFile(path, edited, &gWriteError) ? TRUE : FALSE;
}

namespace platform {
int ProfileWriteError() { return gWriteError; }
}  // namespace platform
