// A whole input that is one file (an Outlook .msg): its bytes as they
// stand, from the read position to the input's end. No line ends it.
#include "decoder/transfer/transfer.h"

BodyOutcome DecodeWholeInput(const BodyParams&, BodyReader& in, Sink& out) {
  constexpr std::size_t kChunk = std::size_t{1} << 16;
  for (;;) {
    std::span<const unsigned char> bytes = BodyBytes(in, kChunk);
    if (bytes.empty()) break;
    SinkWrite(out, bytes.data(), bytes.size());
    CountInputUnits(bytes.size());
    TakeBodyBytes(in, bytes.size());
  }
  EndBody(in, BodyEnd::kInputEnd);
  return BodyOutcome::kWhole;
}
