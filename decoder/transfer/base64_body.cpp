// The Base64 decoding stream: significant bytes in, decoded bytes out into
// the part's sink.
#include "decoder/transfer/base64_loop.h"

namespace {

struct SinkOut {
  Sink& sink;
  std::span<unsigned char> Room() { return SinkRoom(sink, 1); }
  void Commit(std::size_t n) { SinkCommit(sink, n); }
};

}  // namespace

BodyOutcome DecodeBase64Body(const BodyParams& params, BodyReader& in, Sink& out) {
  SinkOut to{out};
  RunBase64Body(params, in, to);
  return BodyOutcome::kWhole;
}
