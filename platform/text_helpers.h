// Small text helpers the layer and the application share: blanks off either
// end, the length of a UTF-8 character, and letter case in ASCII only (a
// mail's or a settings file's names are ASCII whatever the locale says).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The blanks of a line typed or of a header field.
inline constexpr std::string_view kBlanks = " \t";
// Every ASCII white-space character, for lines read from a file.
inline constexpr std::string_view kWhiteSpace = " \t\r\n\f\v";

// `s` without the characters of `blanks` at either end.
inline std::string Trim(std::string_view s, std::string_view blanks = kBlanks) {
  std::size_t from = s.find_first_not_of(blanks);
  if (from == std::string_view::npos) return std::string();
  return std::string(s.substr(from, s.find_last_not_of(blanks) + 1 - from));
}

inline char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// `s` with its ASCII capitals in small letters; other bytes as they are.
inline std::string LowerAscii(std::string s) {
  for (char& c : s) c = LowerAscii(c);
  return s;
}

// The same text but for the letter case of ASCII letters.
inline bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

// The length of the valid UTF-8 character at s[i] (1 for ASCII), or 0 when
// none starts there: a cut sequence, a stray continuation byte, an overlong
// form, a surrogate or a code point past U+10FFFF.
inline std::size_t Utf8Length(std::string_view s, std::size_t i) {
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
  if (cp < minimum || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0;
  return length;
}

}  // namespace platform
