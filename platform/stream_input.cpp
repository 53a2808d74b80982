// Inputs that are read as they come: standard input, and a FIFO or a
// character device named as an input. A reader seeks back to the marks it
// made, which such an input cannot do, so its bytes are copied to their end
// into a scratch file and read from there; a regular file on standard input
// is read in place.
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/internal/stream_making.h"
#include "platform/stream.h"

namespace platform {

namespace {

// Read in place: seeking works, and copying a large file would double its
// cost on the disk.
bool ReadInPlace(const struct stat& st) { return S_ISREG(st.st_mode); }

// Waits until `fd` has bytes or its end to give: a descriptor left in
// non-blocking mode by whoever passed it gives EAGAIN before then.
void WaitForBytes(int fd) {
  pollfd wanted{fd, POLLIN, 0};
  while (::poll(&wanted, 1, -1) < 0 && errno == EINTR) {
  }
}

// The bytes of `fd` to its end in a scratch stream made ready for reading;
// null with *failure set when no scratch file can be had or written
// (kCannotOpen) or a read of `fd` failed (kCannotRead).
Stream* CopyToScratch(int fd, InputFailure* failure) {
  *failure = InputFailure::kCannotOpen;
  Stream* copy = StreamOpenScratch();
  if (copy == nullptr) return nullptr;
  for (;;) {
    if (copy->pos == copy->limit && !StreamFlush(copy)) break;
    ssize_t n = ::read(fd, copy->pos, static_cast<std::size_t>(copy->limit - copy->pos));
    if (n > 0) {
      copy->pos += n;
      continue;
    }
    if (n == 0) {
      if (!StreamScratchToReading(copy)) break;
      *failure = InputFailure::kNone;
      return copy;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN) {
      WaitForBytes(fd);
      continue;
    }
    *failure = InputFailure::kCannotRead;
    break;
  }
  StreamDiscard(copy);
  return nullptr;
}

}  // namespace

Stream* StreamOpenStandardInput(InputFailure* failure) {
  *failure = InputFailure::kCannotOpen;
  struct stat st;
  if (::fstat(STDIN_FILENO, &st) != 0 || S_ISDIR(st.st_mode)) return nullptr;
  if (!ReadInPlace(st)) {
    Stream* copy = CopyToScratch(STDIN_FILENO, failure);
    if (copy != nullptr) copy->file = copy->name = IdOf(st);
    return copy;
  }
  // A descriptor of the stream's own, sharing descriptor 0's offset: the
  // bytes before that offset are not the input's.
  int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  off_t at = fd >= 0 ? ::lseek(fd, 0, SEEK_CUR) : -1;
  Stream* s = at >= 0 ? NewStream(fd, false, false) : nullptr;
  if (s == nullptr) {
    if (fd >= 0) ::close(fd);
    return nullptr;
  }
  s->bufferOffset = static_cast<std::int64_t>(at);
  s->lengthAtOpen = static_cast<std::int64_t>(st.st_size);
  s->file = s->name = IdOf(st);
  *failure = InputFailure::kNone;
  return s;
}

Stream* StreamOpenNamedInput(const char* path, InputFailure* failure) {
  *failure = InputFailure::kCannotOpen;
  struct stat st, named;
  if (path == nullptr || path[0] == 0 || ::stat(path, &st) != 0) return nullptr;
  if (!S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode)) {
    Stream* s = OpenForReading(path);
    if (s != nullptr) *failure = InputFailure::kNone;
    return s;
  }
  // Blocking: a FIFO's open waits for its writer, as the user who named it
  // expects; without one its reads would end at once.
  int fd;
  do fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return nullptr;
  Stream* copy = nullptr;
  if (::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode)) copy = CopyToScratch(fd, failure);
  ::close(fd);
  if (copy == nullptr) return nullptr;
  copy->file = IdOf(st);
  copy->name = ::lstat(path, &named) == 0 ? IdOf(named) : copy->file;
  return copy;
}

}  // namespace platform
