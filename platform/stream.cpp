// Buffered streams: refills, flushes, line reads, positions, and the
// temporary file that a written stream renames into place when complete.
#include "platform/stream.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"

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
  auto* s = new Stream{};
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

}  // namespace

Stream* StreamOpen(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr || path[0] == 0) return nullptr;
  if (std::strcmp(mode, "rb") == 0 || std::strcmp(mode, "r") == 0) {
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
    return s;
  }
  bool text = std::strcmp(mode, "w") == 0;
  if (!text && std::strcmp(mode, "wb") != 0) return nullptr;
  if (IsDirectory(path)) return nullptr;
  std::string target = path;
  std::string dir = DirectoryPart(target);
  std::string base = target.substr(dir.size());
  std::string temp = dir + "." + base + ".ondrix-XXXXXX";
  std::string buf = temp;
  int fd = ::mkstemp(buf.data());
  if (fd < 0) return nullptr;
  ::fchmod(fd, CreationMode());
  Stream* s = NewStream(fd, true, text);
  if (s == nullptr) {
    ::close(fd);
    ::unlink(buf.c_str());
    return nullptr;
  }
  s->targetPath = target;
  s->tempPath = buf;
  return s;
}

int StreamRefill(Stream* s) {
  if (s->writing || s->failed) return kEndOfStream;
  s->bufferOffset += s->limit - s->buffer;
  s->pos = s->limit = s->buffer;
  for (;;) {
    ssize_t n = ::read(s->fd, s->buffer, s->capacity);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      s->failed = true;
      return kEndOfStream;
    }
    if (n == 0) {
      s->atEnd = true;
      return kEndOfStream;
    }
    s->limit = s->buffer + n;
    return *s->pos++;
  }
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

void StreamWrite(Stream* s, const void* data, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) StreamPutc(s, p[i]);
}

void StreamPuts(Stream* s, const char* text) { StreamWrite(s, text, std::strlen(text)); }

std::size_t StreamReadLine(Stream* s, char* buffer, std::size_t max) {
  std::size_t stored = 0;
  while (stored < max) {
    if (s->pos == s->limit) {
      int c = StreamRefill(s);
      if (c == kEndOfStream) break;
      --s->pos;  // put the byte back: the copy below takes it
    }
    std::size_t room = max - stored;
    std::size_t avail = static_cast<std::size_t>(s->limit - s->pos);
    std::size_t n = avail < room ? avail : room;
    const void* lf = std::memchr(s->pos, '\n', n);
    if (lf != nullptr) n = static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - s->pos) + 1;
    std::memcpy(buffer + stored, s->pos, n);
    s->pos += n;
    stored += n;
    if (lf != nullptr) break;
  }
  if (stored == 0 || s->failed) return 0;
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
