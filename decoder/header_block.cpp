// Where a named part's body begins: behind the header block that holds the
// line with the name. Mail programs put the name on Content-Type or
// Content-Disposition, in either order, fold long parameters onto
// continuation lines and may add other fields after them; the body is the
// first line that is none of these.
#include "decoder/decode_parts.h"
#include "core/helpers.h"

namespace {

// A field name (printable characters other than ':' and space) and its ':'.
// A Base64 line has no ':', so it is never taken for a field.
bool IsHeaderField(const char* line) {
  int i = 0;
  while (line[i] > ' ' && line[i] < 127 && line[i] != ':') ++i;
  return i > 0 && line[i] == ':';
}

bool IsHeaderBlockLine(const char* line) {
  if (line[0] == ' ' || line[0] == '\t') return true;  // folded continuation
  if (line[0] == '\n' || (line[0] == '\r' && line[1] == '\n')) return true;  // the block's empty line
  return IsHeaderField(line);
}

// The line just read ended with its line feed. Asked of the stream rather
// than of the text, which may hold a NUL before its end.
bool AtLineStart(Stream* in) {
  std::int64_t at = platform::StreamTell(in);
  if (at == 0) return true;
  platform::StreamSeek(in, at - 1);
  return platform::StreamGetc(in) == '\n';
}

void SkipRestOfLine(Stream* in) {
  if (AtLineStart(in)) return;
  int c;
  do {
    c = platform::StreamGetc(in);
  } while (c >= 0 && c != '\n');
}

}  // namespace

void SkipHeaderBlock() {
  Stream* in = appState.decodeIn;
  SkipRestOfLine(in);
  char line[kLineSize];
  for (;;) {
    std::int64_t at = platform::StreamTell(in);
    if (!ReadLine(line, in)) return;
    if (!IsHeaderBlockLine(line)) {
      platform::StreamSeek(in, at);
      return;
    }
    SkipRestOfLine(in);
  }
}
