// Quoted-printable and plain bodies: the bytes of the body in runs from the
// stream's buffer, a line end held back until the next line is known not to
// end the body (the line end before a delimiter is the delimiter's, RFC
// 2046), so a plain attachment comes out byte for byte.
#include <cstring>

#include "decoder/decode_parts.h"
#include "decoder/decoder.h"
#include "decoder/quoted_printable.h"
#include "core/helpers.h"

namespace {

// The longest line start MayEndBody needs: "From ".
constexpr std::size_t kLineStartLook = 5;

struct Writer {
  Stream* out;
  bool quotedPrintable;
  QuotedPrintableState qp;
  std::string* raw = nullptr;  // the body's bytes collected as they stand
  std::size_t limit = 0;       // for `raw`
  bool over = false;           // `raw` would have grown beyond `limit`

  void Put(const unsigned char* data, std::size_t n) {
    if (raw != nullptr) {
      if (raw->size() + n > limit) over = true;
      else raw->append(reinterpret_cast<const char*>(data), n);
      return;
    }
    if (!quotedPrintable) {
      platform::StreamWrite(out, data, n);
      return;
    }
    while (n > 0) {
      std::span<unsigned char> room = platform::StreamWritable(out);
      if (room.size() <= kQpHeldBack) {
        platform::StreamFlush(out);
        room = platform::StreamWritable(out);
        if (room.size() <= kQpHeldBack) return;  // the output failed: its close says so
      }
      QpResult r = DecodeQuotedPrintableSpan(qp, data, n, room.data(), room.size());
      platform::StreamCommit(out, r.produced);
      data += r.consumed;
      n -= r.consumed;
    }
  }
  void Finish() {
    if (!quotedPrintable) return;
    unsigned char tail[kQpHeldBack];
    std::size_t n = FinishQuotedPrintable(qp, tail);
    platform::StreamWrite(out, tail, n);
  }
};

}  // namespace

void CountInputUnits(std::size_t n) {
  while (n > 0) {
    std::uint32_t quiet = QuietProgressUnits();
    if (n <= quiet) {
      CountQuietUnits(static_cast<std::uint32_t>(n));
      return;
    }
    CountQuietUnits(quiet);
    AdvanceProgress();
    n -= quiet + 1u;
  }
}

namespace {

void CopyBody(Writer& writer) {
  appState.pumpCounter = 0;
  Stream* in = appState.decodeIn;
  unsigned char held[2];  // the last line end read: LF, CR LF or CR
  std::size_t heldLength = 0;
  bool lineStart = true;
  decodeJob.lastLineEmpty = 1;
  bool lineEmpty = true;  // the current line has no byte yet
  for (;;) {
    std::size_t have = platform::StreamLookAhead(in, kLineStartLook);
    if (platform::StreamFailed(in)) return;
    std::span<const unsigned char> span = platform::StreamReadable(in);
    if (have == 0) {
      // The end of the input: the last line end is the body's.
      writer.Put(held, heldLength);
      writer.Finish();
      appState.inputDone = 1;
      return;
    }
    if (lineStart) {
      lineStart = false;
      if (MayEndBody(span.data(), span.size())) {
        std::int64_t at = platform::StreamTell(in);
        std::string line;
        ReadHeaderLine(line);
        platform::StreamSeek(in, at);
        if (EndsBody(line)) {
          writer.Finish();
          decodeJob.lastLineEmpty = IsSeparator(line) ? 1 : 0;
          appState.partEnded = 1;
          return;
        }
        // The line was read: the span handed out before is gone.
        continue;
      }
    }
    const unsigned char* run = span.data();
    const unsigned char* end = run + span.size();
    const unsigned char* stop = run;
    while (stop < end && *stop != '\n' && *stop != '\r') ++stop;
    std::size_t n = static_cast<std::size_t>(stop - run);
    if (n > 0) {
      writer.Put(held, heldLength);
      heldLength = 0;
      writer.Put(run, n);
      if (writer.over) return;
      lineEmpty = false;
      platform::StreamSkip(in, n);
      CountInputUnits(n);
      if (stop == end) continue;
    }
    // A line end: CR LF needs its LF in the span.
    platform::StreamLookAhead(in, 2);
    span = platform::StreamReadable(in);
    std::size_t endLength = span.size() >= 2 && span[0] == '\r' && span[1] == '\n' ? 2 : 1;
    writer.Put(held, heldLength);
    std::memcpy(held, span.data(), endLength);
    heldLength = endLength;
    platform::StreamSkip(in, endLength);
    CountInputUnits(endLength);
    decodeJob.lastLineEmpty = lineEmpty ? 1 : 0;
    lineEmpty = true;
    lineStart = true;
    if (writer.over) return;
  }
}

}  // namespace

void DecodeTextBody(bool quotedPrintable) {
  Writer writer{appState.decodeOut, quotedPrintable, {}};
  CopyBody(writer);
}

bool ReadRawBody(std::string& raw, std::size_t limit) {
  Writer writer{nullptr, false, {}, &raw, limit};
  CopyBody(writer);
  return !writer.over;
}
