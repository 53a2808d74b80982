// The Base64 body rule written plainly, the one reference the decoder's tests
// and its fuzz target hold the decoding stream to: one significant byte at a
// time, the alphabet and its classes of bytes spelled out from the rule (not
// taken from the decoder's table), the bit accumulator, and the line rules
// that end a body.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace base64_model {

inline constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Control characters and DEL, with or without the top bit, are dropped; the
// alphabet and '=' (likewise) belong to a body; every other byte ends it.
inline bool Dropped(unsigned char c) { return ((c + 1) & 0x7F) <= 32; }
inline int ValueOf(unsigned char c) {  // the 6-bit value, or -1
  const char* k = std::strchr(kAlphabet, c & 0x7F);
  return k == nullptr || (c & 0x7F) == 0 ? -1 : static_cast<int>(k - kAlphabet);
}
inline bool EndsBody(unsigned char c) { return !Dropped(c) && ValueOf(c) < 0 && (c & 0x7F) != '='; }

// The accumulator a body starts from: bits left by an earlier body when
// `ready`, else an empty one that the first value clears.
struct BitsIn {
  bool ready = false;
  std::uint32_t bits = 0;
  int count = 0;
};

// One body: for each unit the input position after its read, the bytes it
// decodes to, how it ended and the read position there, and the accumulator
// it leaves.
struct ModelBody {
  std::vector<std::int64_t> units;
  std::string output;
  enum End { kInput, kCharacter, kLine } end = kInput;
  std::size_t stop = 0;
  BitsIn bits;
};

// The body of `in` from `start` (the start of a line, where only dropped
// bytes stand before its first character). A unit is a character read after
// the body's first, the read that meets the end included. A line end ends
// the body behind the line on which a pad completed a group; in an mbox
// (`mbox`), a line that begins with "From " ends it before that line when
// the line before it holds no byte at all or it is the body's first; either
// is met with the read, before its unit is counted. Elsewhere a "From " line
// is text: its letters decode and its blank ends the body.
// Inside a MIME part whose boundary is known (`mime`) only the 64 characters
// and '=' without the top bit are significant and every other byte is
// dropped, so no character ends the body; a line that begins with '-' is
// met by a read of its own (a unit after the body's first) before its bytes
// are dropped, as when the caller finds the line is no delimiter.
inline ModelBody DecodeByRule(const std::string& in, std::size_t start, BitsIn from = {}, bool mbox = false,
                              bool mime = false) {
  ModelBody body;
  body.bits = from;
  std::size_t pos = start;
  bool lineStart = true, padClosed = false;
  bool lineEmpty = true;    // no byte of the current line is read yet
  bool emptyBefore = true;  // the line before the current one is empty, or there is none
  constexpr int kLineEnds = -2, kDash = -3;
  auto significant = [&](unsigned char c) {
    return mime ? c < 0x80 && (ValueOf(c) >= 0 || c == '=') : !Dropped(c);
  };
  auto next = [&]() -> int {  // the next significant byte, -1 at the end, kLineEnds, or kDash
    for (;;) {
      if (lineStart && mbox && emptyBefore && in.compare(pos, 5, "From ") == 0) return kLineEnds;
      if (lineStart && mime && pos < in.size() && in[pos] == '-') {
        lineStart = false;
        return kDash;
      }
      lineStart = false;
      if (pos == in.size()) return -1;
      unsigned char c = static_cast<unsigned char>(in[pos++]);
      if (c == '\r' && pos < in.size() && in[pos] == '\n') continue;
      if (c == '\r' || c == '\n') {
        if (padClosed) return pos == in.size() ? -1 : kLineEnds;
        emptyBefore = lineEmpty;
        lineEmpty = lineStart = true;
      } else {
        lineEmpty = false;
        if (significant(c)) return c;
      }
    }
  };
  BitsIn& acc = body.bits;
  int phase = 0;  // significant characters of the current group
  int c = next();
  for (;;) {
    if (c == kDash) {
      c = next();
      body.units.push_back(static_cast<std::int64_t>(pos));
      continue;
    }
    if (c == kLineEnds) body.end = ModelBody::kLine;
    body.stop = pos;
    if (c < 0) return body;
    if (EndsBody(static_cast<unsigned char>(c))) {
      body.end = ModelBody::kCharacter;
      return body;
    }
    phase = (phase + 1) % 4;
    if (int v = ValueOf(static_cast<unsigned char>(c)); v >= 0) {
      if (!acc.ready) acc = {true, 0, 0};
      acc.bits = (acc.bits << 6) | static_cast<std::uint32_t>(v);
      acc.count += 6;
      while (acc.count > 7) body.output += static_cast<char>((acc.bits >> (acc.count -= 8)) & 0xFF);
    } else if (phase == 0) {
      padClosed = true;
    }
    c = next();
    body.units.push_back(static_cast<std::int64_t>(pos));
  }
}

}  // namespace base64_model
