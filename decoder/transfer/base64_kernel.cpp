// Base64 text to bytes: a fast loop over whole groups of four alphabet
// characters (its long runs, with the line ends between whole groups, by
// the vector loop, decoder/base64_blocks.h, where the processor has one),
// and an exact step of one significant character for everything else (pads,
// line ends that may end the body, the body's end, the ends of the spans
// and of the units allowed).
#include "decoder/transfer/base64_kernel.h"

#include "decoder/transfer/base64_blocks.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace {

constexpr int kPad = -1;   // '=' carries no bits and does not realign the stream
constexpr int kEnd = -2;   // outside the alphabet: the body ends here
constexpr int kSkip = -3;  // dropped before the lookup, like a line end

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// One entry per byte value: the 6-bit value of an alphabet character, or
// kPad, kEnd, kSkip. A byte is looked up by its low seven bits, so every byte
// with the top bit set maps like the 7-bit character beneath it: 0xC1 decodes
// like 'A', 0xBD is a pad like '=', 0xA0 ends a body like a space. The bytes
// whose low seven bits are a control character or DEL (0-31, 127, and so also
// 128-159 and 255) are dropped like line ends; the space is not, and ends the
// body.
constexpr std::array<std::int8_t, 256> BuildTable() {
  std::array<std::int8_t, 128> low{};
  for (auto& v : low) v = kEnd;
  for (int k = 0; k < 64; ++k) low[static_cast<unsigned char>(kAlphabet[k])] = static_cast<std::int8_t>(k);
  low['='] = kPad;
  std::array<std::int8_t, 256> table{};
  for (int c = 0; c < 256; ++c) {
    int seven = c & 0x7F;
    table[c] = (seven < 32 || seven == 127) ? kSkip : low[seven];
  }
  return table;
}
constexpr std::array<std::int8_t, 256> kTable = BuildTable();

// The lookup inside a MIME part whose boundary is known (RFC 2045: every
// byte outside the alphabet is ignored): the 64 characters and '=' as above,
// every other byte dropped, the bytes with the top bit set among them.
constexpr std::array<std::int8_t, 256> BuildMimeTable() {
  std::array<std::int8_t, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = c < 128 && kTable[c] != kEnd ? kTable[c] : kSkip;
  return table;
}
constexpr std::array<std::int8_t, 256> kMimeTable = BuildMimeTable();

// The table of a body: a MIME part's or the landed one.
template <bool kMime>
constexpr const std::array<std::int8_t, 256>& kLookup = kMime ? kMimeTable : kTable;

// The same lookup for the k-th character of a group of four: its value
// already at its place in the group's 24 bits, or a bit above them (kNotData)
// for any byte that is not an alphabet character. OR-ing the four entries
// gives the group's bits, or a number of 2^24 or more.
constexpr std::uint32_t kNotData = 1u << 24;
using GroupTable = std::array<std::array<std::uint32_t, 256>, 4>;
constexpr GroupTable BuildGroupTable(const std::array<std::int8_t, 256>& lookup) {
  GroupTable table{};
  for (int k = 0; k < 4; ++k)
    for (int c = 0; c < 256; ++c)
      table[k][c] = lookup[c] >= 0 ? static_cast<std::uint32_t>(lookup[c]) << (18 - 6 * k) : kNotData;
  return table;
}
template <bool kMime>
constexpr GroupTable kGroupOf = BuildGroupTable(kLookup<kMime>);

// Only LF and CR end lines; the other dropped bytes are dropped inside them.
inline bool IsLineEnd(unsigned char c) { return c == '\n' || c == '\r'; }

// The state's `lineEnds` at `ip`, the bytes from `from` on read and
// `before` the count at `from`: the line ends in a row behind the last other
// byte, a CR LF once, at most 2. Found by looking back, so the loops that
// cross line ends count nothing; they never stop between a CR and its LF
// (a run of dropped bytes ends at another byte).
inline int LineEndsBefore(const unsigned char* from, const unsigned char* ip, int before) {
  const unsigned char* p = ip;
  int n = 0;
  while (p > from) {
    if (p[-1] == '\n') {
      --p;
      if (p > from && p[-1] == '\r') --p;
    } else if (p[-1] == '\r') {
      --p;
    } else {
      return n;
    }
    if (++n == 2) return 2;
  }
  return std::min(before + n, 2);
}

struct Cursor {
  const unsigned char* ip;
  const unsigned char* iend;
  unsigned char* op;
  unsigned char* oend;
  std::uint32_t left;  // units still allowed
};

// Alphabet characters one at a time into the accumulator (`count` pending
// bits, 0 to 7), while `left` units, the input and the room allow; gives how
// many it took. Each character gives at most one byte, so the shortest of
// the three bounds the loop alone.
template <bool kMime>
inline std::uint32_t TakeSingles(const unsigned char*& ip, const unsigned char* iend, unsigned char*& op,
                                 const unsigned char* oend, std::uint32_t left, std::uint32_t& buffer, int& count) {
  std::size_t n = std::min<std::size_t>({left, static_cast<std::size_t>(iend - ip), static_cast<std::size_t>(oend - op)});
  const unsigned char* const from = ip;
  for (int v; n > 0 && (v = kLookup<kMime>[*ip]) >= 0; --n) {
    ++ip;
    buffer = (buffer << 6) | static_cast<std::uint32_t>(v);
    if ((count += 6) > 7) {
      count -= 8;
      *op++ = static_cast<unsigned char>(buffer >> count);
    }
  }
  return static_cast<std::uint32_t>(ip - from);
}

// The groups of four alphabet characters at the read position, each as three
// bytes, and the dropped bytes between them, while the spans hold them and
// the units allow them; then single alphabet characters for the units and
// the room that are left. Stops at anything else: a pad, the body's end, the
// dropped bytes at the span's end, a line that begins with 'F'. Runs only on
// a line without a completing pad, so no line end it crosses can end the
// body. Kept out of line: inlined into the exact step it runs out of
// registers. Aligned to a cache line: placed wherever the code before it
// ends, its loop ran a few percent slower or faster with every unrelated
// change to the program.
template <bool kMime>
[[gnu::noinline, gnu::aligned(64)]] void DecodeWholeGroups(Cursor& c, DecodeKernelState& s) {
  constexpr const std::array<std::int8_t, 256>& kTable = kLookup<kMime>;
  constexpr const GroupTable& kGroup = kGroupOf<kMime>;
  const unsigned char* ip = c.ip;
  const unsigned char* const iend = c.iend;
  unsigned char* op = c.op;
  const unsigned char* const oend = c.oend;
  const unsigned char* const from = c.ip;
  std::uint32_t left = c.left;
  // In locals: the byte stores could otherwise reach them, for all the
  // compiler knows, and would have them reloaded after each.
  std::uint32_t buffer = s.bits;
  int count = s.count;
  unsigned singles = 0;  // characters taken one at a time, which move the group's phase
  // Asked only for a run long enough for the vector loop: most calls,
  // between two steps of the bar, take a few characters.
  SimdPath path = SimdPath::kScalar;
  for (;;) {
    // Long runs of the alphabet, and the line ends between whole groups,
    // go to the vector loop, which starts with an empty accumulator: up to
    // three alphabet characters one at a time bring the pending count to 0
    // (each adds 6 bits and a byte goes out at 8), an odd count never gets
    // there. The accumulator then holds the last four bytes written. Inside
    // a MIME part a byte with the top bit set is dropped, which the vector
    // loop leaves to the steps here.
    if (left >= 64 && iend - ip >= 64 && oend - op >= 64 &&
        (path != SimdPath::kScalar || (path = CurrentSimdPath()) != SimdPath::kScalar)) {
      while ((count & 1) == 0 && count != 0 && kTable[*ip] >= 0) {
        buffer = (buffer << 6) | static_cast<std::uint32_t>(kTable[*ip++]);
        --left;
        ++singles;
        count -= 2;
        *op++ = static_cast<unsigned char>(buffer >> count);
      }
      if (count == 0) {
        const BlockRun run = DecodeAlphabetBlocks(path, kMime, ip, static_cast<std::size_t>(iend - ip), left, op,
                                                  static_cast<std::size_t>(oend - op));
        ip += run.consumed;
        left -= static_cast<std::uint32_t>(run.units);
        const std::size_t produced = run.units / 4 * 3;
        op += produced;
        for (const unsigned char* p = op - std::min<std::size_t>(produced, 4); p < op; ++p)
          buffer = buffer << 8 | *p;
      }
    }
    // Two groups at a time: six bytes, stored with one 8-byte write whose
    // last two bytes the next write covers.
    while (left >= 8 && iend - ip >= 8 && oend - op >= 8) {
      std::uint64_t w;
      std::memcpy(&w, ip, 8);
      if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
      // w holds the eight characters, the first in its lowest byte.
      std::uint32_t first = kGroup[0][w & 0xFF] | kGroup[1][(w >> 8) & 0xFF] | kGroup[2][(w >> 16) & 0xFF] |
                            kGroup[3][(w >> 24) & 0xFF];
      std::uint32_t second = kGroup[0][(w >> 32) & 0xFF] | kGroup[1][(w >> 40) & 0xFF] |
                             kGroup[2][(w >> 48) & 0xFF] | kGroup[3][w >> 56];
      if ((first | second) >= kNotData) break;
      // 48 new bits below at most 7 pending ones: the six whole bytes above
      // the pending count go out, the same count stays pending.
      std::uint64_t all = std::uint64_t{buffer} << 48 | std::uint64_t{first} << 24 | second;
      std::uint64_t bytes = (all >> count) << 16;  // the six bytes at the top, first highest
      if constexpr (std::endian::native == std::endian::little) bytes = __builtin_bswap64(bytes);
      std::memcpy(op, &bytes, 8);
      buffer = static_cast<std::uint32_t>(all);
      ip += 8;
      op += 6;
      left -= 8;
    }
    // Dropped bytes between groups belong to the next read, which needs a
    // unit of its own. A run that reaches the span's end is the exact step's
    // (the next span may begin a line with "From "); a line that begins with
    // 'F' is the exact step's from its start.
    if (left > 0 && ip < iend && kTable[*ip] == kSkip) {
      const unsigned char* const run = ip;
      do ++ip;
      while (ip < iend && kTable[*ip] == kSkip && !(kMime && *ip == '-' && IsLineEnd(ip[-1])));
      if (ip == iend) {
        ip = run;
        break;
      }
      // A line that begins with 'F' may be an mbox separator, and in a MIME
      // part one that begins with '-' a delimiter: the exact step's.
      if ((*ip == 'F' || (kMime && *ip == '-')) && IsLineEnd(ip[-1])) {
        s.lineStart = true;
        break;
      }
      continue;
    }
    // Fewer units than a pair of groups (a batch between two steps of the
    // bar, mostly), or the last bytes of room: alphabet characters one at a
    // time, then on over the dropped bytes behind them. Cheaper than the
    // group below, which has to look at each character twice.
    if (left < 8 || oend - op < 3) {
      const std::uint32_t taken = TakeSingles<kMime>(ip, iend, op, oend, left, buffer, count);
      left -= taken;
      singles += taken;
      if (left > 0 && ip < iend && op < oend && kTable[*ip] == kSkip) continue;
      break;
    }
    // One group, where a line end inside the next pair leaves no room for
    // two; its four characters may have dropped bytes between them, but no
    // line end before an 'F'.
    std::uint32_t g = 0;
    const unsigned char* q = ip;
    int chars = 0;
    while (chars < 4 && q < iend) {
      int v = kTable[*q];
      if (v == kSkip) {
        if (IsLineEnd(*q) && q + 1 < iend && (q[1] == 'F' || (kMime && q[1] == '-'))) break;
        ++q;
        continue;
      }
      if (v < 0) break;
      ++q;
      g = (g << 6) | static_cast<std::uint32_t>(v);
      ++chars;
    }
    if (chars < 4) break;  // for the exact step
    ip = q;
    buffer = (buffer << 24) | g;
    op[0] = static_cast<unsigned char>(buffer >> (count + 16));
    op[1] = static_cast<unsigned char>(buffer >> (count + 8));
    op[2] = static_cast<unsigned char>(buffer >> count);
    op += 3;
    left -= 4;
  }
  s.bits = buffer;
  s.count = count;
  s.phase = static_cast<int>((static_cast<unsigned>(s.phase) + singles) & 3);
  s.lineEnds = LineEndsBefore(from, ip, s.lineEnds);
  c.ip = ip;
  c.op = op;
  c.left = left;
}

// The exact step, one significant character at a time, between runs of
// whole groups; from the cursor the entry below has moved.
[[gnu::noinline]] DecodeKernelResult DecodeExactSteps(DecodeKernelState& s, const DecodeSpans& spans, Cursor& c) {
  auto done = [&](DecodeStop stop) {
    return DecodeKernelResult{static_cast<std::size_t>(c.ip - spans.in), static_cast<std::size_t>(c.op - spans.out),
                              spans.units - c.left, stop};
  };
  // A read is complete: it counts a unit unless it is the body's first.
  auto counted = [&] {
    if (s.started) --c.left;
    s.started = true;
  };
  const std::array<std::int8_t, 256>& table = s.mime ? kMimeTable : kTable;
  for (;;) {
    if (s.started && s.ready && !s.padClosed && !s.lineStart && c.left >= 4) {
      if (s.mime) DecodeWholeGroups<true>(c, s);
      else DecodeWholeGroups<false>(c, s);
    }
    if (s.started && c.left == 0) return done(DecodeStop::kUnits);
    if (c.op == c.oend) return done(DecodeStop::kOutput);  // a character gives at most one byte
    // One read: the next significant character, or where the body ends.
    int v;
    for (;;) {
      if (s.lineStart) {
        auto have = static_cast<std::size_t>(c.iend - c.ip);
        if (have < 5 && !spans.inputEnds) return done(DecodeStop::kInput);
        if (s.fromStops && have >= 5 && std::memcmp(c.ip, "From ", 5) == 0) {
          // Text is read on from the 'F', whose read counts then.
          if (s.lineEnds != 2) return done(DecodeStop::kFromText);
          counted();
          return done(DecodeStop::kFromLine);
        }
        if (s.mime && have >= 1 && *c.ip == '-') {
          counted();
          return done(DecodeStop::kDashLine);
        }
        s.lineStart = false;
      }
      if (c.ip == c.iend) {
        if (!spans.inputEnds) return done(DecodeStop::kInput);
        counted();
        return done(DecodeStop::kEndOfInput);
      }
      const unsigned char ch = *c.ip;
      v = table[ch];
      if (v != kSkip) {
        ++c.ip;
        s.lineEnds = 0;
        counted();
        break;
      }
      if (!IsLineEnd(ch)) {
        ++c.ip;
        s.lineEnds = 0;
        continue;
      }
      if (static_cast<std::size_t>(c.iend - c.ip) < kDecodeLookAhead && !spans.inputEnds)
        return done(DecodeStop::kInput);
      ++c.ip;
      if (ch == '\r' && c.ip < c.iend && *c.ip == '\n') continue;  // the LF ends this line
      if (s.lineEnds < 2) ++s.lineEnds;
      if (s.padClosed) {
        counted();
        return done(c.ip == c.iend ? DecodeStop::kEndOfInput : DecodeStop::kLineEnd);
      }
      s.lineStart = true;
    }
    if (v == kEnd) return done(DecodeStop::kEndChar);
    s.phase = (s.phase + 1) & 3;
    if (v == kPad) {
      if (s.phase == 0) s.padClosed = true;
      continue;
    }
    if (!s.ready) {
      s.bits = 0;
      s.count = 0;
      s.ready = true;
    }
    s.bits = (s.bits << 6) | static_cast<std::uint32_t>(v);
    s.count += 6;
    if (s.count > 7) {
      s.count -= 8;
      *c.op++ = static_cast<unsigned char>(s.bits >> s.count);
    }
  }
}

}  // namespace

DecodeKernelState StartDecodeKernel(bool ready, std::uint32_t bits, int count) {
  return {ready ? bits : 0u, ready ? (count & 7) : 0, ready, false, true, 2, false, 0, false, false};
}

// Most calls are a batch of quiet units between two steps of the bar, inside
// a line: those end here, without the exact step's larger frame.
DecodeKernelResult DecodeBase64Span(DecodeKernelState& s, const DecodeSpans& spans) {
  Cursor c{spans.in, spans.in + spans.inLength, spans.out, spans.out + spans.outRoom, spans.units};
  if (s.started && s.ready && !s.padClosed && !s.lineStart && c.left >= 4) {
    if (c.left < 8) {
      // Single characters, without the call.
      std::uint32_t bits = s.bits;
      int count = s.count;
      const std::uint32_t taken = s.mime ? TakeSingles<true>(c.ip, c.iend, c.op, c.oend, c.left, bits, count)
                                         : TakeSingles<false>(c.ip, c.iend, c.op, c.oend, c.left, bits, count);
      s.bits = bits;
      s.count = count;
      s.phase = static_cast<int>((static_cast<unsigned>(s.phase) + taken) & 3);
      if (taken > 0) s.lineEnds = 0;
      c.left -= taken;
    } else if (s.mime) {
      DecodeWholeGroups<true>(c, s);
    } else {
      DecodeWholeGroups<false>(c, s);
    }
    if (c.left == 0)
      return {static_cast<std::size_t>(c.ip - spans.in), static_cast<std::size_t>(c.op - spans.out), spans.units,
              DecodeStop::kUnits};
  }
  return DecodeExactSteps(s, spans, c);
}
