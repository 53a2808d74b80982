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

// The code point of the valid UTF-8 sequence of `n` bytes at `p`.
unsigned CodePoint(const unsigned char* p, std::size_t n) {
  if (n == 2) return ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
  if (n == 3) return ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
  return ((p[0] & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
}

// C1 controls, which terminals obey, and the bidirectional controls, which
// reorder what follows them on the line ("invoice\u202egpj.exe" would show
// as "invoiceexe.jpg").
bool Escapes(unsigned cp) {
  return (cp >= 0x80 && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
         (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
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
    unsigned cp = CodePoint(reinterpret_cast<const unsigned char*>(text.data()) + i, n);
    if (Escapes(cp)) out += Hex("\\u%04x", cp);
    else out.append(text, i, n);
    i += n;
  }
  return out;
}

}  // namespace platform::console
