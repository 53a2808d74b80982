// The Base64 decoding stream: significant bytes in, decoded bytes out.
//
// DecodeBase64Body works like a loop of NextEncodedChar, PutBits(v, 6) and
// AdvanceProgress per character, with the body's end rules of the kernel
// (decoder/base64_kernel.h). The kernel decodes between the streams'
// buffers; the body hands it the buffers and the units it may count before
// the next one at which AdvanceProgress has work to do, and counts them.
#include <cstdint>

#include "decoder/base64_body.h"
#include "decoder/base64_kernel.h"
#include "decoder/decode_parts.h"
#include "decoder/decoder.h"
#include "core/helpers.h"

namespace {

// The accumulator back in AppState: a body without a single alphabet
// character leaves the fields as they were.
void StoreBits(const DecodeKernelState& s) {
  if (!s.ready) return;
  appState.bitBuffer = s.bits;
  appState.bitCount = static_cast<std::int16_t>(s.count);
  appState.bitBufferReady = 1;
}

}  // namespace

int NextEncodedChar() {
  for (;;) {
    int c = platform::StreamGetc(appState.decodeIn);
    if (c < 0) {
      appState.inputDone = 1;
      return -1;
    }
    if (((c + 1) & 0x7F) > 32) return c;
  }
}

void PutBits(unsigned value, int count) {
  if (appState.bitBufferReady == 0) {
    appState.bitBuffer = 0;
    appState.bitCount = 0;
    appState.bitBufferReady = 1;
  }
  appState.bitBuffer = (appState.bitBuffer << count) | value;
  appState.bitCount = static_cast<std::int16_t>(appState.bitCount + count);
  while (appState.bitCount > 7) {
    platform::StreamPutByte(appState.decodeOut, static_cast<int>((appState.bitBuffer >> (appState.bitCount - 8)) & 0xFF));
    appState.bitCount = static_cast<std::int16_t>(appState.bitCount - 8);
  }
}

void DecodeBase64Body() {
  appState.pumpCounter = 0;
  Stream* in = appState.decodeIn;
  Stream* out = appState.decodeOut;
  DecodeKernelState state = StartDecodeKernel(appState.bitBufferReady != 0, appState.bitBuffer, appState.bitCount);
  // A part of a header block inside a multipart: only a delimiter of a
  // boundary in force (or an mbox separator) ends it before its pad's line.
  state.mime = decodeJob.nameFound && (!decodeJob.boundaries.empty() || decodeJob.boundariesLost);
  // A "From " line separates mails only in an mbox, after an empty line
  // (as IsSeparator says): the kernel ends the body there, in a part and in
  // a bare body alike.
  state.fromStops = decodeJob.mbox != 0;
  for (;;) {
    std::size_t have = platform::StreamLookAhead(in, kDecodeLookAhead);
    if (platform::StreamWritable(out).empty()) platform::StreamFlush(out);
    std::span<unsigned char> room = platform::StreamWritable(out);
    // The kernel counts the quiet units and then the one at which
    // AdvanceProgress has work to do, and stops right behind that one.
    std::uint32_t quiet = QuietProgressUnits();
    DecodeSpans spans{platform::StreamReadable(in).data(), have, have < kDecodeLookAhead, room.data(), room.size(),
                      quiet + 1};
    DecodeKernelResult r = DecodeBase64Span(state, spans);
    platform::StreamSkip(in, r.consumed);
    platform::StreamCommit(out, r.produced);
    // Most calls: the quiet units and the one behind them, which is loud.
    if (r.stop == DecodeStop::kUnits) {
      CountQuietUnits(quiet);
      AdvanceProgress();
      continue;
    }
    const bool loud = r.units > quiet;
    CountQuietUnits(loud ? quiet : r.units);
    // The read that meets the end of the input or of the body's last line
    // has set its flag by the time its unit is counted; a character outside
    // the alphabet ends the part once counted.
    if (r.stop == DecodeStop::kDashLine) {
      // A delimiter ends the body before its line; other text is dropped.
      std::int64_t at = platform::StreamTell(in);
      std::string line;
      ReadHeaderLine(line);
      platform::StreamSeek(in, at);
      if (!IsDelimiter(line)) {
        if (loud) AdvanceProgress();
        state.lineStart = false;
        continue;
      }
      decodeJob.lastLineEmpty = 0;
      appState.partEnded = 1;
    }
    if (r.stop == DecodeStop::kEndOfInput) appState.inputDone = 1;
    if (r.stop == DecodeStop::kLineEnd || r.stop == DecodeStop::kFromLine) appState.partEnded = 1;
    if (loud) AdvanceProgress();
    if (r.stop == DecodeStop::kEndChar) appState.partEnded = 1;
    if (r.stop != DecodeStop::kInput && r.stop != DecodeStop::kOutput && r.stop != DecodeStop::kUnits) break;
  }
  StoreBits(state);
}
