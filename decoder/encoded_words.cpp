// Text in a named character set, and RFC 2047 encoded words, as UTF-8.
#include <iconv.h>

#include <algorithm>
#include <cstring>

#include "decoder/decode_parts.h"
#include "platform/text_helpers.h"

namespace {

using platform::EqualIgnoringCase;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

std::string DecodeB(const std::string& text) {
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (char c : text) {
    int v = Base64Value(c);
    if (v < 0) continue;  // pads and stray characters carry no bits
    bits = (bits << 6) | static_cast<unsigned>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return out;
}

// One encoded word "=?charset?B|Q?text?=" at `at`: its charset (without an
// RFC 2231 language), its decoded bytes, and where it ends.
bool ParseEncodedWord(const std::string& s, std::size_t at, std::string* charset, std::string* bytes,
                      std::size_t* end) {
  if (s.compare(at, 2, "=?") != 0) return false;
  std::size_t q1 = s.find('?', at + 2);
  if (q1 == std::string::npos || q1 + 2 >= s.size() || s[q1 + 2] != '?') return false;
  char encoding = s[q1 + 1];
  std::size_t close = s.find("?=", q1 + 3);
  if (close == std::string::npos) return false;
  std::string text = s.substr(q1 + 3, close - q1 - 3);
  if (text.find_first_of(" \t") != std::string::npos) return false;
  *charset = s.substr(at + 2, q1 - at - 2);
  charset->erase(std::min(charset->find('*'), charset->size()));
  if (encoding == 'B' || encoding == 'b') *bytes = DecodeB(text);
  else if (encoding == 'Q' || encoding == 'q') *bytes = HexUnescaped(text, '=', true);
  else return false;
  *end = close + 2;
  return true;
}

}  // namespace

std::string HexUnescaped(const std::string& text, char escape, bool underscoreIsSpace) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    int hi = text[i] == escape && i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
    int lo = hi >= 0 ? HexValue(text[i + 2]) : -1;
    if (lo >= 0) {
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += underscoreIsSpace && text[i] == '_' ? ' ' : text[i];
    }
  }
  return out;
}

std::string ToUtf8(const std::string& bytes, const std::string& charset) {
  if (charset.empty() || EqualIgnoringCase(charset, "utf-8") || EqualIgnoringCase(charset, "utf8") ||
      EqualIgnoringCase(charset, "us-ascii"))
    return bytes;
  iconv_t cd = iconv_open("UTF-8", charset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return bytes;  // a charset the C library does not know
  std::string out(bytes.size() * 4 + 16, '\0');
  char* from = const_cast<char*>(bytes.data());
  std::size_t fromLeft = bytes.size();
  char* to = out.data();
  std::size_t toLeft = out.size();
  bool ok = iconv(cd, &from, &fromLeft, &to, &toLeft) != static_cast<std::size_t>(-1) &&
            iconv(cd, nullptr, nullptr, &to, &toLeft) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  // Bytes that are not text in their charset are left as they stand.
  if (!ok || fromLeft != 0) return bytes;
  out.resize(out.size() - toLeft);
  return out;
}

std::string DecodeEncodedWords(const std::string& text) {
  std::string out;
  // Adjacent words of one charset are joined before conversion: a character
  // may be split between two of them.
  std::string pending, pendingCharset;
  std::size_t i = 0;
  auto flush = [&] {
    out += ToUtf8(pending, pendingCharset);
    pending.clear();
  };
  bool afterWord = false;
  while (i < text.size()) {
    std::string charset, bytes;
    std::size_t end = 0;
    if (ParseEncodedWord(text, i, &charset, &bytes, &end)) {
      if (!pending.empty() && !EqualIgnoringCase(charset, pendingCharset)) flush();
      pendingCharset = charset;
      pending += bytes;
      i = end;
      afterWord = true;
      continue;
    }
    if (afterWord) {
      // Blanks between two encoded words are not part of the text.
      std::size_t j = text.find_first_not_of(" \t", i);
      std::string c2, b2;
      std::size_t e2 = 0;
      if (j != i && j != std::string::npos && ParseEncodedWord(text, j, &c2, &b2, &e2)) {
        i = j;
        continue;
      }
      flush();
      afterWord = false;
    }
    out += text[i++];
  }
  flush();
  return out;
}
