// The Base64 encoding stream: the bytes of `encodeIn` as lines of 72
// characters on `encodeOut`.
//
// The exact routines below read one byte, count one unit of progress and
// write one character at a time. The body runs them only where they decide
// something: at a unit at which AdvanceProgress has work to do, across a
// refill of the input or a flush of the output, and at the end of the input.
// Everywhere else whole groups of three bytes go through a table straight
// from the input buffer into the output buffer, whole lines of 54 bytes at a
// time where a line starts, with the units counted in one sum.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "encoder/encoder.h"
#include "core/bar.h"
#include "core/helpers.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kLineLength = 72;  // a multiple of 4, so a group of four never spans two lines
constexpr int kLineBytes = kLineLength / 4 * 3;  // input bytes of a whole line

// The two characters of every 12-bit value, as they lie in memory when the
// pair is stored as one 16-bit word: two groups of three bytes are one 8-byte
// load, four lookups and one 8-byte store.
constexpr std::array<std::uint16_t, 4096> BuildPairs() {
  std::array<std::uint16_t, 4096> pairs{};
  for (int v = 0; v < 4096; ++v) {
    auto first = static_cast<unsigned char>(kAlphabet[v >> 6]);
    auto second = static_cast<unsigned char>(kAlphabet[v & 63]);
    pairs[v] = std::endian::native == std::endian::little ? static_cast<std::uint16_t>(first | second << 8)
                                                          : static_cast<std::uint16_t>(first << 8 | second);
  }
  return pairs;
}
constexpr std::array<std::uint16_t, 4096> kPairs = BuildPairs();

// The current request of the bit reader met the end of the input.
WORD readerAtEnd = 0;

// One byte is read, and counted as one unit of progress, each time the
// accumulator holds fewer bits than wanted; the read that meets the end of
// the input counts too, and each later request meets it again.
inline unsigned NextBits(int want, int* got) {
  readerAtEnd = 0;
  while (appState.bitCount < want && readerAtEnd == 0) {
    int c = platform::StreamGetc(appState.encodeIn);
    AdvanceProgress();
    if (c == platform::kEndOfStream) {  // the end, or a read error
      readerAtEnd = 1;
      appState.inputDone = 1;
      appState.progressSteps = kBarSteps;
      appState.pumpCounter = 0;
    } else {
      appState.bitBuffer = (appState.bitBuffer << 8) | static_cast<std::uint32_t>(c);
      appState.bitCount = static_cast<std::int16_t>(appState.bitCount + 8);
    }
  }
  std::uint32_t value;
  if (appState.bitCount < want) {
    // The last bits of the input, at the top of the group, zeros below.
    value = appState.bitBuffer << (want - appState.bitCount);
    *got = appState.bitCount;
    appState.bitCount = 0;
  } else {
    value = appState.bitBuffer >> (appState.bitCount - want);
    *got = want;
    appState.bitCount = static_cast<std::int16_t>(appState.bitCount - want);
  }
  return value & ((1u << want) - 1u);
}

inline void PutChar(int c) {
  platform::StreamPutc(appState.encodeOut, c);
  if (++appState.outputColumn >= kLineLength) {
    platform::StreamPutc(appState.encodeOut, '\n');
    appState.outputColumn = 0;
  }
}

// `groups` groups of three bytes from `ip` as four characters each at `op`,
// two groups at a time; reads up to 2 bytes beyond the last group.
inline void PutGroups(unsigned char*& ip, unsigned char*& op, std::size_t groups) {
  for (; groups >= 2; groups -= 2) {
    std::uint64_t in;
    std::memcpy(&in, ip, 8);
    if constexpr (std::endian::native == std::endian::little) in = __builtin_bswap64(in);
    // The six bytes in the top 48 bits, first byte highest: four 12-bit values.
    std::uint64_t out;
    if constexpr (std::endian::native == std::endian::little)
      out = std::uint64_t{kPairs[in >> 52]} | std::uint64_t{kPairs[(in >> 40) & 0xFFF]} << 16 |
            std::uint64_t{kPairs[(in >> 28) & 0xFFF]} << 32 | std::uint64_t{kPairs[(in >> 16) & 0xFFF]} << 48;
    else
      out = std::uint64_t{kPairs[in >> 52]} << 48 | std::uint64_t{kPairs[(in >> 40) & 0xFFF]} << 32 |
            std::uint64_t{kPairs[(in >> 28) & 0xFFF]} << 16 | std::uint64_t{kPairs[(in >> 16) & 0xFFF]};
    std::memcpy(op, &out, 8);
    ip += 6;
    op += 8;
  }
  if (groups > 0) {
    std::uint32_t n = (std::uint32_t{ip[0]} << 16) | (std::uint32_t{ip[1]} << 8) | ip[2];
    std::memcpy(op, &kPairs[n >> 12], 2);
    std::memcpy(op + 2, &kPairs[n & 0xFFF], 2);
    ip += 3;
    op += 4;
  }
}

// Runs where a group of four characters has just been completed (no bits
// pending, the column a multiple of 4), and returns in that same state: as
// many whole groups as the buffers hold and no unit of them needs
// AdvanceProgress, with exactly the bytes, the column, the accumulator and
// the counters that the exact routines would leave.
void EncodeWholeGroups() {
  platform::Stream* in = appState.encodeIn;
  platform::Stream* out = appState.encodeOut;
  const std::size_t lineEnd = out->text ? 2 : 1;  // "\n" reaches a text stream as CR LF
  unsigned char* ip = in->pos;
  unsigned char* op = out->pos;
  unsigned char* const start = ip;
  std::uint32_t quiet = QuietProgressUnits();
  unsigned column = appState.outputColumn;
  // Groups that the input (with the 2 bytes the 8-byte loads look at beyond
  // them) and the output (with room for a line's end) can take.
  auto inputGroups = [&] {
    std::size_t avail = static_cast<std::size_t>(in->limit - ip);
    return avail < 2 ? 0 : (avail - 2) / 3;
  };
  auto outputRoom = [&] { return static_cast<std::size_t>(out->limit - op); };
  auto putLineEnd = [&] {
    if (lineEnd == 2) *op++ = '\r';
    *op++ = '\n';
  };
  constexpr std::size_t kLineGroups = kLineLength / 4;
  for (;;) {
    if (column == 0) {
      std::size_t lines = quiet / kLineBytes;
      lines = std::min(lines, inputGroups() / kLineGroups);
      lines = std::min(lines, outputRoom() / (kLineLength + lineEnd));
      for (std::size_t l = 0; l < lines; ++l) {
        PutGroups(ip, op, kLineGroups);
        putLineEnd();
      }
      quiet -= static_cast<std::uint32_t>(lines * kLineBytes);
    }
    // The rest of a line, or as much of it as the units and buffers allow.
    std::size_t groups = (kLineLength - column) / 4;
    groups = std::min<std::size_t>(groups, quiet / 3);
    groups = std::min(groups, inputGroups());
    groups = std::min(groups, outputRoom() < lineEnd ? 0 : (outputRoom() - lineEnd) / 4);
    if (groups == 0) break;
    PutGroups(ip, op, groups);
    quiet -= static_cast<std::uint32_t>(groups * 3);
    column += static_cast<unsigned>(groups * 4);
    if (column < kLineLength) break;  // stopped short by a limit
    putLineEnd();
    column = 0;
  }
  std::size_t taken = static_cast<std::size_t>(ip - start);
  if (taken > 0) {
    // The accumulator holds the last four bytes read (or, after one group,
    // the byte before it and the group).
    std::uint32_t before = taken > 3 ? std::uint32_t{ip[-4]} : appState.bitBuffer;
    appState.bitBuffer = before << 24 | std::uint32_t{ip[-3]} << 16 | std::uint32_t{ip[-2]} << 8 | ip[-1];
  }
  CountQuietUnits(static_cast<std::uint32_t>(taken));
  in->pos = ip;
  out->pos = op;
  appState.outputColumn = static_cast<WORD>(column);
}

}  // namespace

unsigned ReadBits(int want, int* got) { return NextBits(want, got); }

void PutEncodedChar(int c) { PutChar(c); }

// The pad characters go straight to the stream: they complete the last group
// of four and never break a line.
void PadEncodedGroup() {
  while (appState.outputColumn % 4 != 0) {
    platform::StreamPutc(appState.encodeOut, '=');
    ++appState.outputColumn;
  }
}

void EncodeBase64Body() {
  // Nothing is carried over from an earlier job, a decode job included.
  appState.pumpCounter = 0;
  appState.outputColumn = 0;
  appState.bitBuffer = 0;
  appState.bitCount = 0;
  EncodeWholeGroups();
  int got = 0;
  unsigned value = NextBits(6, &got);
  // Each request asks for as many bits as the last one delivered: after a
  // short final group of 2 or 4 bits the next request meets the end again
  // and delivers none.
  while (got > 0) {
    PutChar(kAlphabet[value]);
    if (appState.bitCount == 0 && got == 6) EncodeWholeGroups();
    value = NextBits(got, &got);
  }
  PadEncodedGroup();
  platform::StreamPutc(appState.encodeOut, '\n');
}
