// Names are UTF-8 text once decoded: their windows and cuts count whole
// characters. A name that is not valid UTF-8 is taken byte by byte.
#include "decoder/decode_parts.h"

std::size_t Utf8CharLength(const std::string& s, std::size_t i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i);
  if (c < 0x80) return 1;
  std::size_t length;
  unsigned minimum;
  if (c >= 0xC2 && c <= 0xDF) length = 2, minimum = 0x80;
  else if (c >= 0xE0 && c <= 0xEF) length = 3, minimum = 0x800;
  else if (c >= 0xF0 && c <= 0xF4) length = 4, minimum = 0x10000;
  else return 0;
  if (i + length > s.size()) return 0;
  unsigned cp = c & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are not text.
  if (cp < minimum || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0;
  return length;
}

bool IsUtf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = Utf8CharLength(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::size_t CharEnd(const std::string& s, std::size_t i, bool utf8) { return i + (utf8 ? Utf8CharLength(s, i) : 1); }

std::string FirstChars(const std::string& s, std::size_t count) {
  bool utf8 = IsUtf8(s);
  std::size_t end = 0;
  for (std::size_t k = 0; k < count && end < s.size(); ++k) end = CharEnd(s, end, utf8);
  return s.substr(0, end);
}

std::string FirstBytes(const std::string& s, std::size_t bytes) {
  if (s.size() <= bytes) return s;
  bool utf8 = IsUtf8(s);
  std::size_t end = 0;
  while (end < s.size() && CharEnd(s, end, utf8) <= bytes) end = CharEnd(s, end, utf8);
  return s.substr(0, end);
}
