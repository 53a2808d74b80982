// mpack's x-gzip64 transfer encoding: Base64 text of a gzip stream. The
// Base64 loop decodes into a small buffer, and each full buffer is inflated
// into the part's sink, so no body is ever held whole.
#include <memory>

#include "decoder/transfer/base64_loop.h"
#include "decoder/transfer/zlib_library.h"

namespace {

constexpr std::size_t kCompressedBuffer = std::size_t{1} << 16;

// The Base64 loop's output: the compressed bytes, inflated into `sink`
// whenever the buffer fills and once more at the body's end. Once the gzip
// stream proves broken the rest of the body is read and dropped.
struct InflateOut {
  InflateOut(Sink& s, const ZlibLibrary* library) : sink(s), zlib(library) {}
  Sink& sink;
  const ZlibLibrary* zlib;
  z_stream z{};
  unsigned char buffer[kCompressedBuffer];
  std::size_t used = 0;
  bool broken = false;
  bool memberEnded = false;  // the last gzip member read so far is complete

  std::span<unsigned char> Room() {
    if (used == sizeof buffer) Inflate();
    return {buffer + used, sizeof buffer - used};
  }
  void Commit(std::size_t n) { used += n; }

  // The buffer's bytes through the decompressor. A gzip file may hold
  // several members one after the other, as gunzip reads them.
  void Inflate() {
    if (broken) {
      used = 0;
      return;
    }
    z.next_in = buffer;
    z.avail_in = static_cast<uInt>(used);
    used = 0;
    while (!broken && z.avail_in > 0) {
      if (memberEnded) {
        zlib->inflateReset(&z);
        memberEnded = false;
      }
      if (!InflateAvailable()) return;
    }
  }

  // Inflates until the input is used up and the output drained; false
  // when the sink can take nothing more (its own failure, told at its close).
  bool InflateAvailable() {
    for (;;) {
      std::span<unsigned char> room = SinkRoom(sink, 1);
      if (room.empty()) {
        z.avail_in = 0;
        return false;
      }
      z.next_out = room.data();
      z.avail_out = static_cast<uInt>(room.size());
      int rc = zlib->inflate(&z, Z_NO_FLUSH);
      SinkCommit(sink, room.size() - z.avail_out);
      if (rc == Z_STREAM_END) {
        memberEnded = true;
        return true;
      }
      if (rc != Z_OK && rc != Z_BUF_ERROR) {
        broken = true;
        return true;
      }
      if (z.avail_in == 0 && z.avail_out != 0) return true;
    }
  }
};

}  // namespace

BodyOutcome DecodeGzip64Body(const BodyParams& params, BodyReader& in, Sink& out) {
  auto to = std::make_unique<InflateOut>(out, LoadZlib());
  // 16 + 15: a gzip wrapper, the largest window.
  if (to->zlib == nullptr || to->zlib->inflateInit2Versioned(&to->z, 16 + MAX_WBITS, ZLIB_VERSION, sizeof(z_stream)) != Z_OK) {
    to->broken = true;
    to->zlib = nullptr;
  }
  RunBase64Body(params, in, *to);
  if (to->zlib != nullptr) {
    if (!to->broken) to->Inflate();
    to->zlib->inflateEnd(&to->z);
  }
  // A stream that stops inside a member is as broken as one that cannot be read.
  bool whole = !to->broken && to->memberEnded;
  return whole ? BodyOutcome::kWhole : BodyOutcome::kBadCheck;
}
