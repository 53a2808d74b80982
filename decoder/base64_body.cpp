// The Base64 decoding stream: significant bytes in, decoded bytes out.
//
// DecodeBase64Body works like a loop of NextEncodedChar, PutBits(v, 6) and
// AdvanceProgress per character. Where four alphabet characters follow in the
// input buffer (line ends between them or not) and none of their units is one
// at which AdvanceProgress has work to do, they go out as three bytes at
// once, with the units counted in one sum. Anything else (a pad, the end of
// the body, a refill, a unit that lets a message through or steps the bar)
// takes the exact path one character at a time.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "decoder/decoder.h"
#include "core/helpers.h"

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

// The same lookup for the k-th character of a group of four: its value
// already at its place in the group's 24 bits, or a bit above them (kNotData)
// for any byte that is not an alphabet character. OR-ing the four entries
// gives the group's bits, or a number of 2^24 or more.
constexpr std::uint32_t kNotData = 1u << 24;
using GroupTable = std::array<std::array<std::uint32_t, 256>, 4>;
constexpr GroupTable BuildGroupTable() {
  GroupTable table{};
  for (int k = 0; k < 4; ++k)
    for (int c = 0; c < 256; ++c)
      table[k][c] = kTable[c] >= 0 ? static_cast<std::uint32_t>(kTable[c]) << (18 - 6 * k) : kNotData;
  return table;
}
constexpr GroupTable kGroup = BuildGroupTable();

// The bit writer's state in registers: what PutBits keeps in AppState.
struct Bits {
  bool ready;  // the first PutBits of the body has emptied the accumulator
  std::uint32_t buffer;
  int count;
};

Bits LoadBits() {
  bool ready = appState.bitBufferReady != 0;
  return {ready, ready ? appState.bitBuffer : 0u, ready ? appState.bitCount : 0};
}

// A body without a single alphabet character leaves the fields as they were.
void StoreBits(const Bits& b) {
  if (!b.ready) return;
  appState.bitBuffer = b.buffer;
  appState.bitCount = static_cast<std::int16_t>(b.count);
  appState.bitBufferReady = 1;
}

// The groups of four alphabet characters at the read position, each as three
// bytes, and the skip bytes between them, while the buffers hold them and
// `quiet` allows their units. Stops at anything else; counts what it took.
// Kept out of line: inlined into the body loop it runs out of registers.
[[gnu::noinline]] void DecodeWholeGroups(platform::Stream* in, platform::Stream* out, Bits& b,
                                         std::uint32_t& quiet, std::uint32_t& counted) {
  unsigned char* ip = in->pos;
  const unsigned char* const iend = in->limit;
  unsigned char* op = out->pos;
  const unsigned char* const oend = out->limit;
  std::uint32_t units = quiet;
  // In locals: the byte stores could otherwise reach them, for all the
  // compiler knows, and would have them reloaded after each.
  std::uint32_t buffer = b.buffer;
  const int count = b.count;
  for (;;) {
    // Two groups at a time: six bytes, stored with one 8-byte write whose
    // last two bytes the next write covers.
    while (units >= 8 && iend - ip >= 8 && oend - op >= 8) {
      std::uint64_t w;
      std::memcpy(&w, ip, 8);
      if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
      // w holds the eight characters, the first in its lowest byte.
      std::uint32_t first = kGroup[0][w & 0xFF] | kGroup[1][(w >> 8) & 0xFF] | kGroup[2][(w >> 16) & 0xFF] |
                            kGroup[3][(w >> 24) & 0xFF];
      std::uint32_t second = kGroup[0][(w >> 32) & 0xFF] | kGroup[1][(w >> 40) & 0xFF] |
                             kGroup[2][(w >> 48) & 0xFF] | kGroup[3][w >> 56];
      if ((first | second) >= kNotData) break;
      // 48 new bits below at most 6 pending ones: the six whole bytes above
      // the pending count go out, the same count stays pending.
      std::uint64_t all = std::uint64_t{buffer} << 48 | std::uint64_t{first} << 24 | second;
      std::uint64_t bytes = (all >> count) << 16;  // the six bytes at the top, first highest
      if constexpr (std::endian::native == std::endian::little) bytes = __builtin_bswap64(bytes);
      std::memcpy(op, &bytes, 8);
      buffer = static_cast<std::uint32_t>(all);
      ip += 8;
      op += 6;
      units -= 8;
    }
    // Line ends between groups.
    if (ip < iend && kTable[*ip] == kSkip) {
      do ++ip;
      while (ip < iend && kTable[*ip] == kSkip);
      continue;
    }
    // One group, where a line end inside the next pair or a limit leaves no
    // room for two; its four characters may have line ends between them.
    if (units < 4 || oend - op < 3) break;
    std::uint32_t g = 0;
    unsigned char* q = ip;
    int chars = 0;
    while (chars < 4 && q < iend) {
      int v = kTable[*q++];
      if (v == kSkip) continue;
      if (v < 0) break;
      g = (g << 6) | static_cast<std::uint32_t>(v);
      ++chars;
    }
    if (chars < 4) break;  // a pad or the body's end for the exact path, or a refill
    ip = q;
    buffer = (buffer << 24) | g;
    op[0] = static_cast<unsigned char>(buffer >> (count + 16));
    op[1] = static_cast<unsigned char>(buffer >> (count + 8));
    op[2] = static_cast<unsigned char>(buffer >> count);
    op += 3;
    units -= 4;
  }
  if (units != quiet) b.ready = true;
  b.buffer = buffer;
  in->pos = ip;
  out->pos = op;
  counted += quiet - units;
  quiet = units;
}

}  // namespace

int NextEncodedChar() {
  for (;;) {
    int c = platform::StreamGetc(appState.decodeIn);
    if (c < 0) {
      appState.inputDone = 1;
      return -1;
    }
    if (((c + 1) & 0x7F) > 32) return c;
  }
}

void PutBits(unsigned value, int count) {
  if (appState.bitBufferReady == 0) {
    appState.bitBuffer = 0;
    appState.bitCount = 0;
    appState.bitBufferReady = 1;
  }
  appState.bitBuffer = (appState.bitBuffer << count) | value;
  appState.bitCount = static_cast<std::int16_t>(appState.bitCount + count);
  while (appState.bitCount > 7) {
    platform::StreamPutByte(appState.decodeOut, static_cast<int>((appState.bitBuffer >> (appState.bitCount - 8)) & 0xFF));
    appState.bitCount = static_cast<std::int16_t>(appState.bitCount - 8);
  }
}

void DecodeBase64Body() {
  appState.pumpCounter = 0;
  Stream* in = appState.decodeIn;
  Stream* out = appState.decodeOut;
  int c = NextEncodedChar();
  if (c < 0) return;

  Bits bits = LoadBits();
  std::uint32_t quiet = QuietProgressUnits();
  std::uint32_t counted = 0;  // units not yet added to the progress counters
  int v = kTable[c];
  for (;;) {
    // `v` is the entry of the character just read, already counted.
    if (v == kEnd) {
      appState.partEnded = 1;
      break;
    }
    if (v >= 0) {
      bits.ready = true;
      bits.buffer = (bits.buffer << 6) | static_cast<std::uint32_t>(v);
      bits.count += 6;
      while (bits.count > 7) {
        bits.count -= 8;
        platform::StreamPutByte(out, static_cast<int>((bits.buffer >> bits.count) & 0xFF));
      }
    }
    // The groups take the 0 to 7 pending bits that PutBits leaves; only an
    // accumulator taken over as it was (bitBufferReady already 1) can hold
    // other counts, and those go the exact way.
    if (quiet >= 4 && bits.count >= 0 && bits.count <= 7) DecodeWholeGroups(in, out, bits, quiet, counted);
    // The next significant character, or the end of the input, as one unit.
    int b;
    do {
      b = platform::StreamGetc(in);
    } while (b >= 0 && (v = kTable[b]) == kSkip);
    if (b < 0) appState.inputDone = 1;  // as NextEncodedChar sets it, before the unit is counted
    if (quiet == 0) {
      CountQuietUnits(counted);
      counted = 0;
      StoreBits(bits);
      AdvanceProgress();
      // A message handled there may have left the accumulator otherwise.
      bits = LoadBits();
      quiet = QuietProgressUnits();
    } else {
      --quiet;
      ++counted;
    }
    if (b < 0) break;
  }
  CountQuietUnits(counted);
  StoreBits(bits);
}
