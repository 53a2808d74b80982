// Buffered streams: refills, flushes, line reads, positions, and the
// safe write that a written stream puts in place when complete.
#include "platform/stream.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <new>
#include <utility>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/data_lines.h"
#include "platform/host.h"
#include "platform/internal/stream_making.h"

namespace platform {

namespace {

// The buffers of closed streams, kept for the next ones: a job of many parts
// then takes no buffer from the system per part, and a run gives none back
// at its end (a buffer this size is mapped and unmapped whole, each a call
// that costs more than a small part's write).
unsigned char* gSpareBuffers[2];
int gSpareCount = 0;

unsigned char* TakeBuffer() {
  if (gSpareCount > 0) return gSpareBuffers[--gSpareCount];
  return static_cast<unsigned char*>(std::malloc(kStreamBufferSize));
}

void GiveBackBuffer(unsigned char* buffer) {
  if (gSpareCount < static_cast<int>(std::size(gSpareBuffers))) gSpareBuffers[gSpareCount++] = buffer;
  else std::free(buffer);
}

void FreeStream(Stream* s) {
  GiveBackBuffer(s->buffer);
  delete s;
}

Stream* OpenForWriting(const char* path, bool text, const FileId* kept, std::size_t keptCount, bool* namesKept,
                       int* error, const SafeWritePolicy& policy = kOutputFilePolicy) {
  SafeWrite output;
  SafeWriteOpenResult opened = SafeWriteOpen(&output, path, policy, kept, keptCount);
  if (namesKept != nullptr) *namesKept = opened == SafeWriteOpenResult::kNamesKept;
  if (opened != SafeWriteOpenResult::kOpened) {
    *error = output.error;
    return nullptr;
  }
  Stream* s = NewStream(output.fd, true, text);
  if (s == nullptr) {
    *error = ENOMEM;
    SafeWriteCancel(&output);
    return nullptr;
  }
  s->output = std::move(output);
  return s;
}

bool WriteMode(const char* mode, bool* text) {
  *text = std::strcmp(mode, "w") == 0;
  return *text || std::strcmp(mode, "wb") == 0;
}

// The stream's first failure is its reason.
void Fail(Stream* s, int error) {
  if (!s->failed) s->error = error;
  s->failed = true;
}

// Keeps the unread bytes at the buffer's start and reads more behind them;
// gives false at the end of the file or on a read error (then `failed`).
bool ReadMore(Stream* s) {
  std::size_t keep = static_cast<std::size_t>(s->limit - s->pos);
  if (s->pos != s->buffer) {
    std::memmove(s->buffer, s->pos, keep);
    s->bufferOffset += s->pos - s->buffer;
    s->pos = s->buffer;
    s->limit = s->buffer + keep;
  }
  for (;;) {
    ssize_t n = ::read(s->fd, s->limit, s->capacity - keep);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Fail(s, errno);
      return false;
    }
    if (n == 0) {
      // The end before the length the file had when opened: it shrank while
      // read, so what was read is not the whole file.
      if (s->bufferOffset + (s->limit - s->buffer) < s->lengthAtOpen) Fail(s, 0);
      else s->atEnd = true;
      return false;
    }
    s->limit += n;
    return true;
  }
}

// The input's file and the name it was opened by, which its outputs' names
// must not be; gives their count.
std::size_t KeptFiles(const Stream* input, FileId* kept) {
  if (input == nullptr) return 0;
  kept[0] = input->file;
  kept[1] = input->name;
  return 2;
}

// The path an output in place is shown by: absolute and lexically normal.
std::string ShownPath(const SafeWrite& w) { return ShownDirectory(w.directory) + w.name; }

// Where a caller gives no place for the reason of a failure.
int* ReasonPlace(int* error) {
  static int ignored;
  return error != nullptr ? error : &ignored;
}

OutputRefusal RefusalOf(SafeWriteOpenResult checked) {
  switch (checked) {
    case SafeWriteOpenResult::kOpened:
      return OutputRefusal::kNone;
    case SafeWriteOpenResult::kNamesKept:
      return OutputRefusal::kNamesInput;
    case SafeWriteOpenResult::kNameTaken:
      return OutputRefusal::kNameTaken;
    case SafeWriteOpenResult::kCannotOpen:
      break;
  }
  return OutputRefusal::kCannotOpen;
}

void Take(Stream* s, char* buffer, std::size_t* stored, std::size_t n) {
  std::memcpy(buffer + *stored, s->pos, n);
  s->pos += n;
  *stored += n;
}

}  // namespace

Stream* NewStream(int fd, bool writing, bool text) {
  auto* s = new (std::nothrow) Stream{};
  if (s == nullptr) return nullptr;
  s->buffer = TakeBuffer();
  if (s->buffer == nullptr) {
    delete s;
    return nullptr;
  }
  s->capacity = kStreamBufferSize;
  s->fd = fd;
  s->writing = writing;
  s->text = text;
  s->pos = s->buffer;
  s->limit = writing ? s->buffer + s->capacity : s->buffer;
  return s;
}

FileId IdOf(const struct stat& st) {
  return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

Stream* OpenForReading(const char* path, int* error) {
  error = ReasonPlace(error);
  struct stat st, named;
  // A directory or a FIFO is not a file to read: a FIFO would block the job.
  // It is refused before any open: even an open that does not wait lets a
  // FIFO's waiting writer in, and what it writes is lost. A directory is
  // refused with the reason its read would give.
  if (::stat(path, &st) != 0) {
    *error = errno;
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    *error = S_ISDIR(st.st_mode) ? EISDIR : 0;
    return nullptr;
  }
  // A FIFO may have taken the name since: O_NONBLOCK keeps its open from
  // waiting for a writer, and what was opened is looked at again.
  int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    *error = errno;
    return nullptr;
  }
  bool statted = ::fstat(fd, &st) == 0;
  if (!statted || !S_ISREG(st.st_mode)) {
    *error = !statted ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    ::close(fd);
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  Stream* s = NewStream(fd, false, false);
  if (s == nullptr) {
    *error = ENOMEM;
    ::close(fd);
    return nullptr;
  }
  s->lengthAtOpen = static_cast<std::int64_t>(st.st_size);
  s->file = IdOf(st);
  s->name = ::lstat(path, &named) == 0 ? IdOf(named) : s->file;
  return s;
}

Stream* StreamOpen(const char* path, const char* mode, int* error) {
  error = ReasonPlace(error);
  *error = ENOENT;  // the open of an empty path
  if (path == nullptr || mode == nullptr || path[0] == 0) return nullptr;
  *error = 0;
  if (std::strcmp(mode, "rb") == 0 || std::strcmp(mode, "r") == 0) return OpenForReading(path, error);
  bool text;
  return WriteMode(mode, &text) ? OpenForWriting(path, text, nullptr, 0, nullptr, error) : nullptr;
}

Stream* StreamOpenOutput(const char* path, const char* mode, const Stream* input, bool* namesInput,
                         TakenPolicy taken, int* error) {
  error = ReasonPlace(error);
  *namesInput = false;
  *error = ENOENT;
  bool text;
  if (path == nullptr || mode == nullptr || path[0] == 0 || !WriteMode(mode, &text)) return nullptr;
  *error = 0;
  FileId kept[2];
  SafeWritePolicy policy = kOutputFilePolicy;
  policy.taken = taken;
  return OpenForWriting(path, text, kept, KeptFiles(input, kept), namesInput, error, policy);
}

Stream* StreamOpenPartOutput(const char* path, const Stream* input, TakenPolicy taken, int* error) {
  error = ReasonPlace(error);
  *error = ENOENT;
  if (path == nullptr || path[0] == 0) return nullptr;
  *error = 0;
  FileId kept[2];
  SafeWritePolicy policy = kPartFilePolicy;
  policy.taken = taken;
  return OpenForWriting(path, false, kept, KeptFiles(input, kept), nullptr, error, policy);
}

bool StreamRetargetOutput(Stream* s, const char* path) {
  return s != nullptr && s->writing && !s->scratch && SafeWriteRetarget(&s->output, path);
}

OutputRefusal StreamOutputRefusal(const Stream* s, int* error) {
  error = ReasonPlace(error);
  *error = 0;
  if (s == nullptr || !s->writing) return OutputRefusal::kNone;
  return RefusalOf(SafeWriteCheckName(s->output, error));
}

int StreamRefill(Stream* s) {
  if (s->writing || s->failed || !ReadMore(s)) return kEndOfStream;
  return *s->pos++;
}

bool StreamFlush(Stream* s) {
  if (!s->writing) return !s->failed;
  std::size_t n = static_cast<std::size_t>(s->pos - s->buffer);
  if (n > 0 && !s->failed && !SafeWriteBytes(&s->output, s->buffer, n)) Fail(s, s->output.error);
  s->bufferOffset += static_cast<std::int64_t>(n);
  s->pos = s->buffer;
  return !s->failed;
}

void StreamFlushPut(Stream* s, int c) {
  if (!s->writing) return;
  StreamFlush(s);
  *s->pos++ = static_cast<unsigned char>(c);
}

// Copies runs between line feeds whole; each LF goes through StreamPutc.
void StreamWrite(Stream* s, const void* data, std::size_t n) {
  if (!s->writing) return;
  const auto* p = static_cast<const unsigned char*>(data);
  const unsigned char* end = p + n;
  while (p < end) {
    std::size_t run = static_cast<std::size_t>(end - p);
    if (s->text)
      if (const void* lf = std::memchr(p, '\n', run)) run = static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - p);
    while (run > 0) {
      if (s->pos == s->limit) StreamFlush(s);
      std::size_t room = static_cast<std::size_t>(s->limit - s->pos);
      std::size_t k = run < room ? run : room;
      std::memcpy(s->pos, p, k);
      s->pos += k;
      p += k;
      run -= k;
    }
    if (p < end) StreamPutc(s, *p++);
  }
}

void StreamPuts(Stream* s, const char* text) {
  if (text != nullptr) StreamWrite(s, text, std::strlen(text));
}

// A line is gathered in the stream's own buffer and copied once, so a read
// error leaves the caller's buffer as it was; only a piece longer than the
// whole stream buffer is handed over in parts.
std::size_t StreamReadLine(Stream* s, char* buffer, std::size_t max) {
  if (s->writing || s->failed || max == 0) return 0;
  std::size_t stored = 0;
  for (;;) {
    std::size_t avail = static_cast<std::size_t>(s->limit - s->pos);
    std::size_t want = max - stored;
    std::size_t n = avail < want ? avail : want;
    if (const void* lf = std::memchr(s->pos, '\n', n)) {
      Take(s, buffer, &stored, static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - s->pos) + 1);
      break;
    }
    if (n == want) {  // a full piece
      Take(s, buffer, &stored, n);
      break;
    }
    if (avail == s->capacity) {
      Take(s, buffer, &stored, avail);
      continue;
    }
    if (!ReadMore(s)) {
      if (s->failed) return 0;
      Take(s, buffer, &stored, static_cast<std::size_t>(s->limit - s->pos));  // the last line has no LF
      break;
    }
  }
  if (stored == 0) return 0;
  buffer[stored] = 0;
  return stored;
}

std::int64_t StreamTell(const Stream* s) { return s->bufferOffset + (s->pos - s->buffer); }

std::int64_t StreamBytesLeft(const Stream* s) {
  std::int64_t left = s->lengthAtOpen - StreamTell(s);
  return left > 0 ? left : 0;
}

bool StreamSeek(Stream* s, std::int64_t position) {
  if (s->writing || position < 0) return false;
  std::int64_t bufferEnd = s->bufferOffset + (s->limit - s->buffer);
  if (position >= s->bufferOffset && position <= bufferEnd) {
    s->pos = s->buffer + (position - s->bufferOffset);
    if (position < bufferEnd) s->atEnd = false;
    return true;
  }
  if (::lseek(s->fd, position, SEEK_SET) < 0) return false;
  s->bufferOffset = position;
  s->pos = s->limit = s->buffer;
  s->atEnd = false;
  return true;
}

bool StreamClose(Stream* s, int* error) {
  OutputRefusal refusal;
  return StreamCloseOutput(s, &refusal, error);
}

bool StreamCloseOutput(Stream* s, OutputRefusal* refusal, int* error) {
  error = ReasonPlace(error);
  *refusal = OutputRefusal::kNone;
  *error = 0;
  if (s == nullptr) return false;
  bool ok;
  if (s->scratch) {
    ok = !s->failed;
    ::close(s->fd);
  } else if (s->writing) {
    ok = StreamFlush(s);
    bool taken = false;
    if (ok) {
      ok = SafeWriteCommit(&s->output);
      taken = !ok && s->output.refused == SafeWriteOpenResult::kNameTaken;
    } else {
      SafeWriteCancel(&s->output);
    }
    if (taken) {
      *refusal = OutputRefusal::kNameTaken;
      return false;  // open for another name
    }
    if (ok && CurrentHost() != nullptr && OutputPathsTold()) CurrentHost()->OutputInPlace(ShownPath(s->output));
    if (!ok) *error = s->failed ? s->error : s->output.error;
    // A write whose name's checks wait still owes them when it fails
    // otherwise: a name refused is told before a failed write, with the
    // refusal's reason.
    if (!ok && s->output.checkLater) {
      int refusalReason = s->output.error;
      *refusal = RefusalOf(s->output.refused != SafeWriteOpenResult::kOpened
                               ? s->output.refused
                               : SafeWriteCheckName(s->output, &refusalReason));
      if (*refusal != OutputRefusal::kNone) *error = refusalReason;
    }
  } else {
    ok = !s->failed;
    ::close(s->fd);
  }
  if (!ok && *error == 0) *error = s->error;
  FreeStream(s);
  return ok;
}

namespace {

// A scratch stream on the unnamed file `fd`, which it owns.
Stream* ScratchOn(int fd, int* error) {
  Stream* s = NewStream(fd, true, false);
  if (s == nullptr) {
    *error = ENOMEM;
    ::close(fd);
    return nullptr;
  }
  s->output.fd = fd;
  s->scratch = true;
  return s;
}

}  // namespace

Stream* StreamOpenScratch(int* error) {
  error = ReasonPlace(error);
  *error = 0;
  const char* dir = std::getenv("TMPDIR");
  if (dir == nullptr || dir[0] == 0) dir = "/tmp";
  int fd = ::open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {
    // A file system without unnamed files: a named one, unlinked at once.
    std::string path = std::string(dir) + "/.ondrix-scratch-XXXXXX";
    fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) {
      *error = errno;
      return nullptr;
    }
    ::unlink(path.c_str());
  }
  return ScratchOn(fd, error);
}

Stream* StreamOpenMemoryScratch(int* error) {
  error = ReasonPlace(error);
  *error = 0;
  int fd = ::memfd_create("ondrix-scratch", MFD_CLOEXEC);
  if (fd < 0) {
    *error = errno;
    return nullptr;
  }
  return ScratchOn(fd, error);
}

bool StreamScratchToReading(Stream* s) {
  if (!s->scratch || !s->writing) return false;
  if (!StreamFlush(s)) return false;
  if (::lseek(s->fd, 0, SEEK_SET) != 0) {
    Fail(s, errno);
    return false;
  }
  s->lengthAtOpen = s->bufferOffset;
  s->writing = false;
  s->bufferOffset = 0;
  s->pos = s->limit = s->buffer;
  s->atEnd = false;
  s->output.fd = -1;
  return true;
}

bool StreamScratchReadAt(Stream* s, std::uint64_t at, void* into, std::size_t n) {
  if (!s->scratch || !s->writing || !StreamFlush(s)) return false;
  auto* to = static_cast<unsigned char*>(into);
  while (n > 0) {
    ssize_t got = ::pread(s->fd, to, n, static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    to += got;
    at += static_cast<std::uint64_t>(got);
    n -= static_cast<std::size_t>(got);
  }
  return true;
}

void StreamDiscard(Stream* s) {
  if (s != nullptr && s->scratch) {
    ::close(s->fd);
    FreeStream(s);
    return;
  }
  if (s == nullptr) return;
  if (s->writing) SafeWriteCancel(&s->output);
  else ::close(s->fd);
  FreeStream(s);
}

}  // namespace platform
