#include "platform/testing.h"

#include "platform/data_lines.h"
#include "platform/host.h"
#include "platform/internal/state.h"
#include "platform/stream.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

namespace detail {
void ResetForTests() { State() = Tables{}; }
}  // namespace detail

void ResetLayerForTests() {
  detail::ResetForTests();
  SetUnnamedTemporaryFilesForTests(true);
  TellOutputPaths(true);
  SetHost(nullptr);
}

Stream* MemoryStream(const std::string& bytes, std::size_t capacity, bool writing, bool text) {
  auto* s = new Stream{};
  s->capacity = writing ? capacity : bytes.size() + 1;
  s->buffer = static_cast<unsigned char*>(std::malloc(s->capacity));
  if (!writing) std::copy(bytes.begin(), bytes.end(), s->buffer);
  s->fd = -1;
  s->writing = writing;
  s->text = text;
  s->pos = s->buffer;
  s->limit = writing ? s->buffer + s->capacity : s->buffer + bytes.size();
  return s;
}

void RewindMemoryStream(Stream* s, const std::string& bytes) {
  s->pos = s->buffer;
  if (!s->writing) {
    // A look-ahead at the end has kept the last few bytes at the buffer's
    // start, as any refill does; they are put back.
    std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), 16), s->buffer);
    s->limit = s->buffer + bytes.size();
  }
  s->failed = s->atEnd = false;
  s->bufferOffset = 0;
}

std::size_t MemoryStreamWritten(const Stream* s) { return static_cast<std::size_t>(s->pos - s->buffer); }

void FreeMemoryStream(Stream* s) {
  std::free(s->buffer);
  delete s;
}

void FailNextReadForTests(Stream* s) {
  s->pos = s->limit;
  s->failed = true;
}

}  // namespace platform
