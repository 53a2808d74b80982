// Buffered streams: refills, flushes, line reads, positions, and the
// temporary file that a written stream renames into place when complete.
#include "platform/stream.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/host.h"

namespace platform {

namespace {

bool WriteAll(int fd, const unsigned char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

mode_t CreationMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

Stream* NewStream(int fd, bool writing, bool text) {
  auto* s = new (std::nothrow) Stream{};
  if (s == nullptr) return nullptr;
  s->buffer = static_cast<unsigned char*>(std::malloc(kStreamBufferSize));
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

void FreeStream(Stream* s) {
  std::free(s->buffer);
  delete s;
}

Stream* OpenForReading(const char* path) {
  // Without O_NONBLOCK the open of a FIFO would wait for a writer.
  int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st;
  // A directory or a FIFO is not a file to read: a FIFO would block the job.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  Stream* s = NewStream(fd, false, false);
  if (s == nullptr) ::close(fd);
  else s->lengthAtOpen = static_cast<std::int64_t>(st.st_size);
  return s;
}

// The file a write stream finally replaces: through a symbolic link to the
// file it names, and absolute, so that a change of the current directory
// while the stream is open does not move it.
std::string FinalTarget(const char* path) {
  std::string target = path;
  struct stat st;
  if (::lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = ::realpath(path, nullptr)) {
      target = real;
      std::free(real);
    }
  }
  if (target[0] != '/') {
    std::string cwd = CurrentDirectory();
    if (!cwd.empty()) target = JoinPath(cwd, target);
  }
  return target;
}

Stream* OpenForWriting(const char* path, bool text) {
  std::string target = FinalTarget(path);
  struct stat st;
  bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return nullptr;
  std::string dir = DirectoryPart(target);
  std::string base = target.substr(dir.size());
  // The temporary name is hidden, and short enough for any name the target
  // may have: the suffix and the leading dot take 15 of NAME_MAX's bytes.
  static constexpr char kSuffix[] = ".ondrix-XXXXXX";
  std::size_t room = NAME_MAX - 1 - (sizeof kSuffix - 1);
  std::string temp = dir + "." + base.substr(0, room) + kSuffix;
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return nullptr;
  // A replaced file keeps its permissions; a new one gets the usual ones.
  ::fchmod(fd, exists && S_ISREG(st.st_mode) ? (st.st_mode & 07777) : CreationMode());
  Stream* s = NewStream(fd, true, text);
  if (s == nullptr) {
    ::close(fd);
    ::unlink(temp.c_str());
    return nullptr;
  }
  s->targetPath = target;
  s->tempPath = temp;
  return s;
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
      s->failed = true;
      return false;
    }
    if (n == 0) {
      // The end before the length the file had when opened: it shrank while
      // read, so what was read is not the whole file.
      if (s->bufferOffset + (s->limit - s->buffer) < s->lengthAtOpen) s->failed = true;
      else s->atEnd = true;
      return false;
    }
    s->limit += n;
    return true;
  }
}

void Take(Stream* s, char* buffer, std::size_t* stored, std::size_t n) {
  std::memcpy(buffer + *stored, s->pos, n);
  s->pos += n;
  *stored += n;
}

}  // namespace

Stream* StreamOpen(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr || path[0] == 0) return nullptr;
  if (std::strcmp(mode, "rb") == 0 || std::strcmp(mode, "r") == 0) return OpenForReading(path);
  if (std::strcmp(mode, "wb") == 0) return OpenForWriting(path, false);
  if (std::strcmp(mode, "w") == 0) return OpenForWriting(path, true);
  return nullptr;
}

int StreamRefill(Stream* s) {
  if (s->writing || s->failed || !ReadMore(s)) return kEndOfStream;
  return *s->pos++;
}

bool StreamFlush(Stream* s) {
  if (!s->writing) return !s->failed;
  std::size_t n = static_cast<std::size_t>(s->pos - s->buffer);
  if (n > 0 && !s->failed && !WriteAll(s->fd, s->buffer, n)) s->failed = true;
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

bool StreamClose(Stream* s) {
  if (s == nullptr) return false;
  bool ok = true;
  if (s->writing) {
    ok = StreamFlush(s);
    if (::close(s->fd) != 0) ok = false;
    if (ok && ::rename(s->tempPath.c_str(), s->targetPath.c_str()) != 0) ok = false;
    if (!ok) ::unlink(s->tempPath.c_str());
    if (ok && CurrentHost() != nullptr) CurrentHost()->OutputInPlace(s->targetPath);
  } else {
    ok = !s->failed;
    ::close(s->fd);
  }
  FreeStream(s);
  return ok;
}

void StreamDiscard(Stream* s) {
  if (s == nullptr) return;
  ::close(s->fd);
  if (s->writing) ::unlink(s->tempPath.c_str());
  FreeStream(s);
}

}  // namespace platform
