// uuencode and yEnc files: the lines of a block, read one at a time and
// decoded into the part's output. Their lines are short (61 characters for
// uuencode, 128 to 256 for yEnc), so a line is the run.
#include "decoder/decode_parts.h"
#include "decoder/decoder.h"
#include "decoder/uuencode.h"
#include "decoder/yenc.h"
#include "core/helpers.h"

namespace {

// One line of the block; false at the end of the input (`inputDone`) or at
// a line that ends the body (`partEnded`, the input back at that line).
bool NextLine(std::string& line) {
  Stream* in = appState.decodeIn;
  std::int64_t at = platform::StreamTell(in);
  if (!ReadHeaderLine(line)) {
    appState.inputDone = 1;
    return false;
  }
  std::int64_t after = platform::StreamTell(in);
  CountInputUnits(static_cast<std::size_t>(after - at));
  if (EndsBody(line)) {
    decodeJob.lastLineEmpty = IsSeparator(line) ? 1 : 0;
    platform::StreamSeek(in, at);
    appState.partEnded = 1;
    return false;
  }
  decodeJob.lastLineEmpty = line.empty() ? 1 : 0;
  return true;
}

}  // namespace

bool DecodeUuBody() {
  appState.pumpCounter = 0;
  std::string line;
  bool transferEncoding = decodeJob.partBody == kBodyUuencode;
  if (transferEncoding) {
    UuBegin begin;
    do {
      if (!NextLine(line)) return false;
    } while (!ParseUuBegin(line, begin));
  }
  unsigned char bytes[kUuLineBytes];
  bool data = false;  // a data line was read: a begin line before prose is prose
  for (;;) {
    if (!NextLine(line)) return data;
    std::size_t produced = 0;
    UuLine kind = DecodeUuLine(line, bytes, produced);
    if (kind == UuLine::kBytes) {
      platform::StreamWrite(appState.decodeOut, bytes, produced);
      data = true;
      continue;
    }
    if (kind == UuLine::kLast) {
      data = true;
      continue;  // "end" follows
    }
    if (!data) return false;
    break;
  }
  appState.partEnded = 1;
  // The rest of a transfer-encoded body is not the file's; a block in a text
  // ends at its "end" line, and the search goes on behind it.
  if (transferEncoding)
    while (NextLine(line)) {
    }
  return true;
}

bool DecodeYencBody() {
  appState.pumpCounter = 0;
  YencFile file;
  StartYencFile(file, decodeJob.yencBegin);
  std::string line, bytes;
  bool partOpen = true;  // behind a =ybegin line, before its =yend
  bool first = true;     // the line behind =ybegin, which may be =ypart
  for (;;) {
    if (!NextLine(line)) return false;
    if (!partOpen) {
      // Between two parts of the file: only its next =ybegin counts.
      YencBegin begin;
      if (line.rfind("=ybegin ", 0) == 0 && ParseYencBegin(line, begin) && ContinueYencFile(file, begin)) {
        partOpen = true;
        first = true;
      }
      continue;
    }
    if (line.rfind("=ypart ", 0) == 0 && first) {
      YencPart part;
      if (!ParseYencPart(line, part) || !StartYencPart(file, part)) return false;
      first = false;
      continue;
    }
    first = false;
    if (line.rfind("=yend", 0) == 0) {
      YencEnd end;
      if (!ParseYencEnd(line, end)) return false;
      YencVerdict verdict = EndYencPart(file, end);
      if (verdict == YencVerdict::kFileDone) {
        appState.partEnded = 1;
        return true;
      }
      if (verdict == YencVerdict::kMismatch) return false;
      partOpen = false;
      continue;
    }
    bytes.resize(line.size());
    std::size_t n = DecodeYencLine(file, reinterpret_cast<const unsigned char*>(line.data()), line.size(),
                                   reinterpret_cast<unsigned char*>(bytes.data()));
    platform::StreamWrite(appState.decodeOut, bytes.data(), n);
  }
}
