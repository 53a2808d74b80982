// The safe write: where the target is, the temporary file beside it, the
// rename into place, and the signal handler that removes a named temporary
// file when the program is ended mid-write.
#include "platform/safe_write.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/app_name.h"
#include "platform/files.h"
#include "platform/internal/unnamed_reserve.h"

namespace platform {

namespace {

bool gUnnamedTemporaryFiles = true;

// The named temporary files of the writes in progress, for the signal
// handler: fixed buffers, since the handler may neither allocate nor lock.
// A process has at most an output and the settings file open at once.
struct PendingName {
  volatile std::sig_atomic_t used;
  char path[PATH_MAX];
};
PendingName gPending[4];

// The signals whose default action ends the program without a core: a
// script's kill, a terminal closed, a timer or a user signal that nobody
// asked for.
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF};

extern "C" void RemovePendingAndEnd(int sig) {
  for (PendingName& p : gPending)
    if (p.used) ::unlink(p.path);
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  ::sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  // Blocked while the handler runs: delivered, with its default action, on return.
  ::raise(sig);
}

// Only signals the program leaves at their default action are taken over: an
// ignored SIGHUP (nohup) stays ignored, and a handler of the program's own stays.
// SIGXFSZ is ignored instead: a write past the file-size limit then fails
// with EFBIG, so the job shows its write message and removes its temporary
// file, as on a full disk, where the signal would end the program silently.
void InstallCleanupHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction xfsz {};
  if (::sigaction(SIGXFSZ, nullptr, &xfsz) == 0 && xfsz.sa_handler == SIG_DFL) {
    xfsz.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &xfsz, nullptr);
  }
  for (int sig : kCleanupSignals) {
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
    struct sigaction sa {};
    sa.sa_handler = RemovePendingAndEnd;
    ::sigfillset(&sa.sa_mask);  // one handler at a time
    ::sigaction(sig, &sa, nullptr);
  }
}

bool ClaimSlot(SafeWrite* w) {
  if (w->tempPath.size() >= PATH_MAX) return false;
  for (int i = 0; i < static_cast<int>(sizeof gPending / sizeof gPending[0]); ++i) {
    if (gPending[i].used) continue;
    std::memcpy(gPending[i].path, w->tempPath.c_str(), w->tempPath.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    gPending[i].used = 1;
    w->pendingSlot = i;
    return true;
  }
  return false;
}

void ReleaseSlot(SafeWrite* w) {
  if (w->pendingSlot >= 0) gPending[w->pendingSlot].used = 0;
  w->pendingSlot = -1;
}

// The application's program name marks its temporary files, so that a
// listing shows whose they are; cut short, it leaves room for the target's.
constexpr std::size_t kMarkLength = 16;

// A fresh hidden name beside the target, short enough for any name the
// target may have: the leading dot, the mark between '.' and '-' and six
// letters take at most 25 of NAME_MAX's bytes.
std::string FreshTempPath(const SafeWrite& w) {
  // Appended in place: a '.' put before a temporary (operator+ of a literal
  // and an rvalue string) is an insert at its front, which GCC's optimizer
  // cannot bound and reports as an overlapping copy (-Wrestrict).
  std::string suffix = ".";
  suffix.append(ApplicationProgramName(), 0, kMarkLength);
  suffix += '-';
  static constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::uint64_t state = 0;
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);  // no system call: read from the vDSO
  static const std::uint64_t pid = static_cast<std::uint64_t>(::getpid());  // a fork shares it: a name taken is tried again
  state ^= static_cast<std::uint64_t>(now.tv_nsec) * 0x9E3779B97F4A7C15ULL + pid;
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  std::size_t room = NAME_MAX - 1 - suffix.size() - 6;
  std::string path = w.directory + "." + w.name.substr(0, room) + suffix;
  std::uint64_t bits = state;
  for (int i = 0; i < 6; ++i, bits /= 62) path += kDigits[bits % 62];
  return path;
}

constexpr int kNameAttempts = 100;

// Gives the unnamed file open on `fd` the name `path`; 0 or the errno. A
// link never replaces a name: EEXIST when something stands there.
//
// The direct form links the descriptor itself; kernels before 6.10 allow it
// only with privilege (ENOENT without). The form through /proc, which costs
// a walk of that path, then serves, and once it has, serves for the rest of
// the process.
int LinkUnnamedFile(int fd, const char* path) {
  static bool direct = true;
  if (direct) {
    if (::linkat(fd, "", AT_FDCWD, path, AT_EMPTY_PATH) == 0) return 0;
    if (errno != ENOENT) return errno;
  }
  char procPath[64];
  std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd);
  if (::linkat(AT_FDCWD, procPath, AT_FDCWD, path, AT_SYMLINK_FOLLOW) != 0) return errno;
  direct = false;
  return 0;
}

// The unnamed file, complete, gets a fresh temporary name; the rename then
// puts it in place (a link cannot replace an existing name).
bool NameUnnamedFile(SafeWrite* w) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    w->tempPath = FreshTempPath(*w);
    if (!ClaimSlot(w)) break;
    w->error = LinkUnnamedFile(w->fd, w->tempPath.c_str());
    if (w->error == 0) return true;
    ReleaseSlot(w);
    if (w->error != EEXIST) break;
  }
  w->tempPath.clear();
  return false;
}

// The complete file is linked under the target's name at once where the
// name may be free: that saves a job of many small parts a second directory
// entry and a rename per part. Gives false when the name is taken (the
// kernel's link refuses any entry there, a link's included, without
// following it) or the link failed; the temporary name and the rename then
// replace what stands there, as for a name found taken at the open.
bool LinkInPlace(SafeWrite* w) {
  if (!w->linkFirst) return false;
  return LinkUnnamedFile(w->fd, SafeWriteTarget(*w).c_str()) == 0;
}

int OpenNamedFile(SafeWrite* w, mode_t mode) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    w->tempPath = FreshTempPath(*w);
    if (!ClaimSlot(w)) break;
    int fd = ::open(w->tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    w->error = fd >= 0 ? 0 : errno;
    if (fd >= 0) return fd;
    ReleaseSlot(w);
    if (w->error != EEXIST) break;
  }
  w->tempPath.clear();
  return -1;
}

// The kernel refuses to replace another user's entry in a sticky directory
// that is not one's own; the name's checks say so, as the refusal of the
// name it is, rather than the rename's failure. Root may replace it (as the
// kernel lets it).
bool MayReplace(const SafeWrite& w, const struct stat& existing) {
  uid_t me = ::geteuid();
  if (me == 0 || existing.st_uid == me) return true;
  struct stat dir;
  if (::stat(w.directory.c_str(), &dir) != 0) return false;
  return (dir.st_mode & S_ISVTX) == 0 || dir.st_uid == me;
}

// Splits `path` into an absolute directory and the last component. A path
// that names a directory is refused with EISDIR, as the kernel's open would.
bool PlaceTarget(SafeWrite* w, std::string path) {
  w->error = EISDIR;
  if (path.empty()) w->error = ENOENT;
  if (path.empty() || path.back() == '/') return false;
  if (path[0] != '/') {
    std::string cwd = CurrentDirectory();
    if (cwd.empty()) {
      w->error = errno;
      return false;
    }
    path = JoinPath(cwd, path);
  }
  w->directory = DirectoryPart(path);
  w->name = path.substr(w->directory.size());
  if (w->name == "." || w->name == "..") return false;
  w->error = 0;
  return true;
}

bool IsKept(const struct stat& st, const FileId* kept, std::size_t keptCount) {
  for (std::size_t i = 0; i < keptCount; ++i)
    if (kept[i].inode != 0 && kept[i].device == static_cast<std::uint64_t>(st.st_dev) &&
        kept[i].inode == static_cast<std::uint64_t>(st.st_ino))
      return true;
  return false;
}

// The look at the target's name and its checks: what stands there (in
// `st`, with *exists), and whether it may be replaced. A name refused as the
// kernel would refuse it gets the kernel's reason in *error (a directory:
// EISDIR; another user's entry in a sticky directory: EPERM); a file that
// must not be replaced gets none.
SafeWriteOpenResult LookAtName(const SafeWrite& w, const FileId* kept, std::size_t keptCount, struct stat* st,
                               bool* exists, int* error) {
  *error = 0;
  *exists = ::lstat(SafeWriteTarget(w).c_str(), st) == 0;
  if (!*exists) return SafeWriteOpenResult::kOpened;
  if (S_ISDIR(st->st_mode)) {
    *error = EISDIR;
    return SafeWriteOpenResult::kCannotOpen;
  }
  if (IsKept(*st, kept, keptCount)) return SafeWriteOpenResult::kNamesKept;
  if (!MayReplace(w, *st)) {
    *error = EPERM;
    return SafeWriteOpenResult::kCannotOpen;
  }
  return SafeWriteOpenResult::kOpened;
}

// The mode a replaced file passes on, where the policy keeps it.
void KeepMode(const SafeWrite& w, bool exists, const struct stat& st) {
  if (w.policy.mode == ModePolicy::kKeep && exists && S_ISREG(st.st_mode)) ::fchmod(w.fd, st.st_mode & 07777);
}

}  // namespace

void SetUnnamedTemporaryFilesForTests(bool on) { gUnnamedTemporaryFiles = on; }

SafeWriteOpenResult SafeWriteOpen(SafeWrite* w, const char* path, const SafeWritePolicy& policy,
                                  const FileId* kept, std::size_t keptCount) {
  *w = SafeWrite{};
  w->policy = policy;
  if (path == nullptr) {
    w->error = ENOENT;
    return SafeWriteOpenResult::kCannotOpen;
  }
  std::string target = path;
  if (policy.link == LinkPolicy::kFollow) {
    // A dangling link has no file to follow to: the link itself is replaced.
    if (char* real = ::realpath(path, nullptr)) {
      target = real;
      std::free(real);
    }
  }
  if (!PlaceTarget(w, target)) return SafeWriteOpenResult::kCannotOpen;
  bool keep = policy.taken == TakenPolicy::kKeep;
  if (keptCount <= kMaxKeptLater && !keep) {
    for (std::size_t i = 0; i < keptCount; ++i) w->kept[i] = kept[i];
    w->keptCount = keptCount;
    w->checkLater = policy.check == NameCheck::kWhenTaken;
  }
  struct stat st{};
  bool exists = false;
  if (!w->checkLater && !keep) {
    SafeWriteOpenResult checked = LookAtName(*w, kept, keptCount, &st, &exists, &w->error);
    if (checked != SafeWriteOpenResult::kOpened) return checked;
  }
  InstallCleanupHandlers();
  // The kernel takes the umask off the mode of a file it creates.
  mode_t mode = policy.mode == ModePolicy::kKeep ? 0600 : 0666;
  int fd = -1;
  if (gUnnamedTemporaryFiles) {
    if (policy.openAhead) fd = TakeReservedUnnamedFile(w->directory, mode);
    if (fd < 0) fd = ::open(w->directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    // Without support in the file system (or the kernel), a named file.
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      w->error = errno;
      return SafeWriteOpenResult::kCannotOpen;
    }
  }
  if (fd < 0) fd = OpenNamedFile(w, mode);
  if (fd < 0) return SafeWriteOpenResult::kCannotOpen;
  w->fd = fd;
  KeepMode(*w, exists, st);
  w->linkFirst = !exists;
  return SafeWriteOpenResult::kOpened;
}

SafeWriteOpenResult SafeWriteCheckName(const SafeWrite& w, int* error) {
  if (w.policy.taken == TakenPolicy::kKeep) return SafeWriteOpenResult::kOpened;
  struct stat st;
  bool exists;
  int reason;
  SafeWriteOpenResult checked = LookAtName(w, w.kept, w.keptCount, &st, &exists, &reason);
  if (error != nullptr) *error = reason;
  return checked;
}

namespace {

// A file is given space ahead once this much of it is written, so a small
// output (a part of a mail, the settings) costs no call for it.
constexpr std::int64_t kSetAsideAfter = 1 << 20;
// Space is set aside in steps of the length written so far, up to this:
// few calls for a large file, and little to give back at its end.
constexpr std::int64_t kMaxSetAsideStep = std::int64_t{64} << 20;

// Sets space aside for the writes to come, where the file system can (the
// call, not the C library's version, which would write zeros instead),
// past the file's length: the length the disk records then grows only as
// the data reaches it, so a crash leaves a file short of its end, never one
// of its full length with zeros where the data did not arrive. A refusal (no
// room for all of it, no such call) only ends the setting aside: the writes
// then find their room as they go.
void SetAsideAhead(SafeWrite* w, std::size_t n) {
  std::int64_t from = w->setAside > w->written ? w->setAside : w->written;
  std::int64_t step = w->written < kMaxSetAsideStep ? w->written : kMaxSetAsideStep;
  if (step < static_cast<std::int64_t>(n)) step = static_cast<std::int64_t>(n);
  w->cutAtCommit = true;
  w->setAside = ::fallocate(w->fd, FALLOC_FL_KEEP_SIZE, from, step) == 0 ? from + step : -1;
}

// Puts the named temporary file under the target's name only while that
// name is free: 0, or the errno (EEXIST where anything stands there). A
// file system without such a rename gets a link, which never replaces a
// name, and the temporary name's removal.
int RenameWithoutReplacing(const SafeWrite& w) {
  const std::string target = SafeWriteTarget(w);
  if (::renameat2(AT_FDCWD, w.tempPath.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
  if (::link(w.tempPath.c_str(), target.c_str()) != 0) return errno;
  ::unlink(w.tempPath.c_str());
  return 0;
}

// Makes the file final once: cut to its length, synced as the policy says,
// and a named one closed (its close, which may report a delayed write
// error, comes before it takes a name). False, with the write cancelled,
// when any of it failed.
bool CompleteFile(SafeWrite* w) {
  if (w->complete) return true;
  bool ok = w->fd >= 0;
  if (ok && w->cutAtCommit) ok = ::ftruncate(w->fd, w->written) == 0;
  if (ok && w->policy.sync) ok = ::fsync(w->fd) == 0;
  if (ok && !w->tempPath.empty()) {
    ok = ::close(w->fd) == 0;
    w->fd = -1;
  }
  if (!ok) {
    SafeWriteCancel(w);
    return false;
  }
  w->complete = true;
  return true;
}

// The commit of a write that replaces nothing: the unnamed file is linked
// under the name, the named one renamed there without replacing; a name
// found taken leaves the file pending for another.
bool CommitKeeping(SafeWrite* w) {
  w->refused = SafeWriteOpenResult::kOpened;
  if (!CompleteFile(w)) return false;
  int error = 0;
  if (w->tempPath.empty()) {
    error = LinkUnnamedFile(w->fd, SafeWriteTarget(*w).c_str());
    if (error == 0) {
      // A close that fails takes the file away again: the name held nothing before.
      bool ok = ::close(w->fd) == 0;
      w->fd = -1;
      if (!ok) ::unlink(SafeWriteTarget(*w).c_str());
      return ok;
    }
    if (error != EEXIST) {
      // A link the file system refuses for another reason: the file takes a
      // temporary name, and the rename below puts it in place.
      bool ok = NameUnnamedFile(w);
      if (::close(w->fd) != 0) ok = false;
      w->fd = -1;
      if (!ok) {
        SafeWriteCancel(w);
        return false;
      }
      error = RenameWithoutReplacing(*w);
    }
  } else {
    error = RenameWithoutReplacing(*w);
  }
  if (error == EEXIST) {
    w->refused = SafeWriteOpenResult::kNameTaken;
    return false;
  }
  if (error != 0) {
    SafeWriteCancel(w);
    return false;
  }
  w->tempPath.clear();
  ReleaseSlot(w);
  return true;
}

}  // namespace

bool SafeWriteRetarget(SafeWrite* w, const char* path) {
  if (w->refused != SafeWriteOpenResult::kNameTaken || path == nullptr) return false;
  SafeWrite placed;
  if (!PlaceTarget(&placed, path) || placed.directory != w->directory) return false;
  w->name = placed.name;
  return true;
}

bool SafeWriteBytes(SafeWrite* w, const void* data, std::size_t n) {
  if (w->linkFirst && w->written >= kSetAsideAfter && w->setAside >= 0 &&
      w->written + static_cast<std::int64_t>(n) > w->setAside)
    SetAsideAhead(w, n);
  w->written += static_cast<std::int64_t>(n);
  const auto* p = static_cast<const unsigned char*>(data);
  while (n > 0) {
    ssize_t k = ::write(w->fd, p, n);
    if (k < 0) {
      if (errno == EINTR) continue;
      w->error = errno;
      return false;
    }
    p += k;
    n -= static_cast<std::size_t>(k);
  }
  return true;
}

namespace {

// One system call of the commit, made while all before it went well: its
// success, and on failure its reason kept as the write's.
bool Step(SafeWrite* w, bool ok, bool done) {
  if (ok && !done) w->error = errno;
  return ok && done;
}

}  // namespace

bool SafeWriteCommit(SafeWrite* w) {
  if (w->policy.taken == TakenPolicy::kKeep) return CommitKeeping(w);
  if (w->fd < 0) return false;
  w->error = 0;
  // Cut to its own length, a file gives back the space set aside past it.
  bool ok = Step(w, true, !w->cutAtCommit || ::ftruncate(w->fd, w->written) == 0);
  if (ok && w->policy.sync) ok = Step(w, ok, ::fsync(w->fd) == 0);
  if (ok && w->tempPath.empty() && LinkInPlace(w)) {
    // A close that fails (a delayed write error) takes the file away again:
    // the name held nothing before.
    ok = Step(w, ok, ::close(w->fd) == 0);
    w->fd = -1;
    if (!ok) ::unlink(SafeWriteTarget(*w).c_str());
    return ok;
  }
  if (ok && w->checkLater) {
    struct stat st;
    bool exists;
    w->refused = LookAtName(*w, w->kept, w->keptCount, &st, &exists, &w->error);
    ok = w->refused == SafeWriteOpenResult::kOpened;
    if (ok) KeepMode(*w, exists, st);
    // Space set aside holds the data only once the data is on the disk; the
    // file system makes a file renamed over another reach the disk first
    // only where it has given the file no space yet. Without this, a crash
    // could leave the replaced name empty.
    if (ok && exists && w->cutAtCommit) ok = Step(w, ok, ::fdatasync(w->fd) == 0);
  }
  if (ok && w->tempPath.empty()) ok = NameUnnamedFile(w);
  ok = Step(w, ok, ::close(w->fd) == 0);
  w->fd = -1;
  if (ok) ok = Step(w, ok, ::rename(w->tempPath.c_str(), SafeWriteTarget(*w).c_str()) == 0);
  if (!ok && !w->tempPath.empty()) ::unlink(w->tempPath.c_str());
  ReleaseSlot(w);
  return ok;
}

void SafeWriteCancel(SafeWrite* w) {
  if (w->fd >= 0) ::close(w->fd);
  w->fd = -1;
  if (!w->tempPath.empty()) ::unlink(w->tempPath.c_str());
  ReleaseSlot(w);
}

}  // namespace platform
