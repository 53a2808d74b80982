#include "platform/standard_error.h"

#include <cstdio>
#include <cstring>

#include "platform/text_helpers.h"

namespace platform {

namespace {

// C1, the marks and embeddings that reorder a line (U+061C, U+200E, U+200F,
// U+202A to U+202E, U+2066 to U+2069).
bool Escapes(unsigned cp) {
  return (cp >= 0x80 && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
         (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

std::string EscapedPath(const std::string& text) {
  std::string out;
  char hex[8];
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t n = c < 0x80 ? 1 : Utf8Length(text, i);
    if (c < 0x20 || c == 0x7F || (n == 0 && c <= 0x9F)) {
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
      ++i;
      continue;
    }
    if (n <= 1) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    unsigned cp = c & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) cp = cp << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    if (Escapes(cp)) {
      std::snprintf(hex, sizeof hex, "\\u%04x", cp);
      out += hex;
    } else {
      out.append(text, i, n);
    }
    i += n;
  }
  return out;
}

}  // namespace

void SayOnStandardError(const std::string& text, const std::string& path, int reason) {
  std::fprintf(stderr, "ondrix: %s%s: %s\n", text.c_str(), ReasonSuffix(reason).c_str(), EscapedPath(path).c_str());
  std::fflush(stderr);
}

std::string ReasonSuffix(int error) { return error == 0 ? std::string() : " (" + std::string(std::strerror(error)) + ")"; }

}  // namespace platform
