// Where a body decoder's bytes go: a part's output, memory (for a container
// unpacked there), or nowhere (a part passed over).
#include <algorithm>
#include <cstring>

#include "decoder/transfer/transfer.h"

namespace {

// A passed-over part's bytes are decoded into this and dropped.
unsigned char gDropped[1 << 16];

// A memory sink grows in steps of at least this, so that a decoder asking
// for room a few bytes at a time does not grow it a few bytes at a time.
constexpr std::size_t kMemoryStep = std::size_t{1} << 16;

// A memory sink about to pass its limit goes on in a scratch file holding
// what it had, or, without one, counts on alone.
void Spill(Sink& sink) {
  sink.spilled = true;
  if (!sink.scratch) {
    std::string().swap(*sink.bytes);
    sink.used = 0;
    sink.kind = SinkKind::kNothing;
    return;
  }
  Stream* scratch = platform::StreamOpenScratch(&sink.error);
  if (scratch == nullptr) {
    sink.failed = true;
    sink.kind = SinkKind::kNothing;
    return;
  }
  platform::StreamWrite(scratch, sink.bytes->data(), sink.used);
  std::string().swap(*sink.bytes);
  sink.used = 0;
  sink.kind = SinkKind::kStream;
  sink.out = scratch;
}

}  // namespace

Sink StreamSink(Stream* out) {
  Sink sink;
  sink.kind = SinkKind::kStream;
  sink.out = out;
  return sink;
}

Sink MemorySink(std::string* bytes, std::size_t limit, bool scratch) {
  Sink sink;
  sink.kind = SinkKind::kMemory;
  sink.bytes = bytes;
  sink.limit = limit;
  sink.scratch = scratch;
  bytes->clear();
  return sink;
}

Sink NothingSink() { return Sink{}; }

std::span<unsigned char> SinkRoom(Sink& sink, std::size_t atLeast) {
  if (sink.kind == SinkKind::kMemory && sink.used + atLeast > sink.limit) Spill(sink);
  switch (sink.kind) {
    case SinkKind::kStream: {
      std::span<unsigned char> room = platform::StreamWritable(sink.out);
      if (room.size() >= atLeast) return room;
      platform::StreamFlush(sink.out);
      room = platform::StreamWritable(sink.out);
      return room.size() >= atLeast ? room : std::span<unsigned char>();
    }
    case SinkKind::kMemory: {
      std::string& bytes = *sink.bytes;
      if (bytes.size() < sink.used + atLeast)
        bytes.resize(std::min(sink.limit, sink.used + std::max(atLeast, std::max(kMemoryStep, bytes.size()))));
      return {reinterpret_cast<unsigned char*>(bytes.data()) + sink.used, bytes.size() - sink.used};
    }
    case SinkKind::kNothing:
      return atLeast <= sizeof gDropped ? std::span<unsigned char>(gDropped) : std::span<unsigned char>();
  }
  return {};
}

void SinkCommit(Sink& sink, std::size_t n) {
  sink.count += n;
  if (sink.kind == SinkKind::kStream) platform::StreamCommit(sink.out, n);
  else if (sink.kind == SinkKind::kMemory) sink.used += n;
}

void SinkWrite(Sink& sink, const void* data, std::size_t n) {
  if (n == 0) return;
  sink.count += n;
  if (sink.kind == SinkKind::kMemory && sink.used + n > sink.limit) Spill(sink);
  if (sink.kind == SinkKind::kStream) {
    platform::StreamWrite(sink.out, data, n);
  } else if (sink.kind == SinkKind::kMemory) {
    std::span<unsigned char> room = SinkRoom(sink, n);
    std::memcpy(room.data(), data, n);
    sink.used += n;
  }
}

void FinishMemorySink(Sink& sink) {
  if (sink.kind == SinkKind::kMemory) sink.bytes->resize(sink.used);
  if (sink.kind == SinkKind::kStream && sink.spilled) platform::StreamScratchToReading(sink.out);
}
