// Texts from outside (file names, paths, names from mails, captions, typed
// lines) as a terminal may show them: a control character would move the
// cursor, retitle the window or start a sequence the terminal obeys, so each
// one is written out as an escape instead.
#include <cstdio>

#include "platform/hosts/console/console_internal.h"

namespace platform::console {

namespace {

std::string Hex(const char* format, unsigned value) {
  char buf[8];
  std::snprintf(buf, sizeof buf, format, value);
  return buf;
}

// The length of the valid UTF-8 sequence at s[i], or 0 when there is none.
std::size_t Utf8Length(const std::string& s, std::size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  std::size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
  if (c >= 0xF5 || n == 0 || i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  unsigned char d = static_cast<unsigned char>(s[i + 1]);
  // Overlong forms and surrogates are no character.
  if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d >= 0xA0) || (c == 0xF0 && d < 0x90) || (c == 0xF4 && d >= 0x90))
    return 0;
  return n;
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
