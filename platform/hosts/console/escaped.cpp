// Texts from outside (file names, paths, names from mails, captions, typed
// lines) as a terminal may show them: a control character would move the
// cursor, retitle the window or start a sequence the terminal obeys, so each
// one is written out as an escape instead.
#include <cstdio>

#include "platform/hosts/console/console_internal.h"
#include "platform/text_helpers.h"

namespace platform::console {

namespace {

std::string Hex(const char* format, unsigned value) {
  char buf[8];
  std::snprintf(buf, sizeof buf, format, value);
  return buf;
}

}  // namespace

std::string Escaped(const std::string& text, bool keepLineEnds) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      if (c == '\n' && keepLineEnds) out += '\n';
      else out += Hex("\\x%02x", c);
      ++i;
      continue;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    std::size_t n = Utf8Length(text, i);
    if (n == 0) {
      // A lone byte of 0x80-0x9F is C1 itself to a terminal that reads
      // single bytes; other lone bytes show as a replacement mark.
      if (c <= 0x9F) out += Hex("\\x%02x", c);
      else out += static_cast<char>(c);
      ++i;
      continue;
    }
    unsigned second = static_cast<unsigned char>(text[i + 1]);
    if (c == 0xC2 && second <= 0x9F) out += Hex("\\u%04x", second);  // U+0080-U+009F
    else out.append(text, i, n);
    i += n;
  }
  return out;
}

}  // namespace platform::console
