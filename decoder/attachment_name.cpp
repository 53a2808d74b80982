// The attachment name from a header line's "name=" parameter, as a short
// file name: a base of at most 8 characters, '.', an extension of at most 3.
#include <cstring>

#include "decoder/decode_parts.h"
#include "core/helpers.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Only blanks, then the line end: the value has been folded onto the next
// line, as some mail programs do right after "name=".
bool OnlyBlanksToLineEnd(const char* p) {
  while (IsBlank(*p)) ++p;
  if (*p == '\r') ++p;
  return p[0] == '\n' && p[1] == 0;
}

// Reads the next line into `line` when it continues the header field (begins
// with a blank or a tab); otherwise leaves the read position where it was.
bool TakeContinuation(char* line) {
  Stream* in = appState.decodeIn;
  std::int64_t at = platform::StreamTell(in);
  char next[kLineSize];
  if (ReadLine(next, in) && IsBlank(next[0])) {
    std::memcpy(line, next, kLineSize);
    return true;
  }
  platform::StreamSeek(in, at);
  return false;
}

// The value ends at its closing quote or at the line end; neither ever
// becomes part of the name.
bool EndsValue(char c) { return c == 0 || c == '"' || c == '\r' || c == '\n'; }

// A character that would let a name from outside steer the path (a
// separator, a drive, a control character) is written as '-', like a space.
char SafeNameChar(char c) {
  auto u = static_cast<unsigned char>(c);
  if (c == '/' || c == '\\' || c == ':' || u < 32 || u == 127) return '-';
  return c;
}

// Builds the 8.3 name from `value`, the text after "name=" and its opening
// quote. Gives the length of the name, 0 when the value is empty.
std::size_t BuildName(char* value, char* name) {
  std::size_t len = 0;
  while (!EndsValue(value[len])) ++len;
  if (len == 0) return 0;
  for (std::size_t i = 0; i < len && i < 9; ++i)
    if (value[i] == ' ') value[i] = '-';
  std::size_t n = 0;
  while (n < len && n < 8 && value[n] != '.') {
    name[n] = value[n];
    ++n;
  }
  name[n++] = '.';
  // The extension follows the first '.' of the value, even one past the
  // base's 8 characters.
  const char* dot = static_cast<const char*>(std::memchr(value, '.', len));
  if (dot != nullptr) {
    std::size_t from = static_cast<std::size_t>(dot - value) + 1;
    for (std::size_t i = from; i < len && i < from + 3; ++i) name[n++] = value[i];
  }
  name[n] = 0;
  for (std::size_t i = 0; i < n; ++i) name[i] = SafeNameChar(name[i]);
  return n;
}

bool OnlyDots(const char* s) {
  while (*s == '.') ++s;
  return *s == 0;
}

}  // namespace

bool FindAttachmentName(char* name) {
  appState.nameFound = 0;
  name[0] = 0;
  char line[kLineSize];
  if (!ReadLine(line, appState.decodeIn)) {
    ++appState.linesScanned;
    return false;
  }
  char* value = std::strstr(line, "name=");
  if (value == nullptr) {
    ++appState.linesScanned;
    return true;
  }
  value += 5;
  if (OnlyBlanksToLineEnd(value) && TakeContinuation(line)) {
    value = line;
    while (IsBlank(*value)) ++value;
  }
  if (*value == '"') ++value;
  // An empty value does not count as a line without a name.
  if (BuildName(value, name) == 0) return true;
  if (OnlyDots(name)) {
    // "." or ".." would name a directory, not a file.
    name[0] = 0;
    ++appState.linesScanned;
    return true;
  }
  appState.nameFound = 1;
  return true;
}
