// Quoted-printable and plain bodies: the bytes of the body in runs from the
// stream's buffer, a line end held back until the next line is known not to
// end the body (the line end before a delimiter is the delimiter's, RFC
// 2046), so a plain attachment comes out byte for byte.
#include <cstring>

#include "decoder/decode_parts.h"
#include "decoder/decoder.h"
#include "decoder/line_starts.h"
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
    // The bytes up to the next line end behind which a line may end the
    // body go out as one run; that line end is held back. Only a line that
    // begins with '-' or 'F' may.
    const bool inputEnds = have < kLineStartLook;
    const unsigned char* run = span.data();
    const unsigned char* end = run + span.size();
    const unsigned char* cut = end;  // the line end held back, or the span's end
    std::size_t endLength = 0;
    // The line end before the first marked line start is held back; with
    // none, a line end at the span's end is (what follows it is not known),
    // and a CR there is only cut off until the next byte tells CR LF from a
    // CR alone.
    const unsigned char* mark = FindMarkedLineStart(CurrentSimdPath(), run, end);
    if (mark < end || end[-1] == '\n' || (end[-1] == '\r' && inputEnds)) {
      const unsigned char* behind = mark < end ? mark : end;  // the byte behind the line end
      bool crLf = behind[-1] == '\n' && behind - run >= 2 && behind[-2] == '\r';
      endLength = crLf ? 2 : 1;
      cut = behind - endLength;
    } else if (end[-1] == '\r') {
      cut = end - 1;
    }
    std::size_t n = static_cast<std::size_t>(cut - run);
    if (n > 0) {
      writer.Put(held, heldLength);
      heldLength = 0;
      writer.Put(run, n);
    }
    if (endLength > 0) {
      // The line before the next is empty when this line end follows
      // another (or the one held back) directly.
      bool empty = n == 0 ? heldLength > 0 || lineEmpty : (cut[-1] == '\n' || cut[-1] == '\r');
      writer.Put(held, heldLength);
      std::memcpy(held, cut, endLength);
      heldLength = endLength;
      decodeJob.lastLineEmpty = empty ? 1 : 0;
      lineEmpty = true;
      lineStart = true;
    } else if (n > 0) {
      lineEmpty = false;
    }
    platform::StreamSkip(in, n + endLength);
    CountInputUnits(n + endLength);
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
