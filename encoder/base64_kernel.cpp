// Whole groups of three bytes as four Base64 characters each, two groups per
// 8-byte load through a table of character pairs, whole lines at a time
// where a line starts (by the vector loop, encoder/base64_lines.h, where the
// processor has one).
#include "encoder/base64_kernel.h"

#include "encoder/base64_lines.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace {

constexpr std::size_t kLineLength = kEncodedLineLength;
constexpr std::size_t kLineGroups = kLineLength / 4;

// The two characters of every 12-bit value, as they lie in memory when the
// pair is stored as one 16-bit word: two groups of three bytes are one 8-byte
// load, four lookups and one 8-byte store.
constexpr std::array<std::uint16_t, 4096> BuildPairs() {
  std::array<std::uint16_t, 4096> pairs{};
  for (int v = 0; v < 4096; ++v) {
    auto first = static_cast<unsigned char>(kEncodeAlphabet[v >> 6]);
    auto second = static_cast<unsigned char>(kEncodeAlphabet[v & 63]);
    pairs[v] = std::endian::native == std::endian::little ? static_cast<std::uint16_t>(first | second << 8)
                                                          : static_cast<std::uint16_t>(first << 8 | second);
  }
  return pairs;
}
constexpr std::array<std::uint16_t, 4096> kPairs = BuildPairs();

// `groups` groups of three bytes from `ip` as four characters each at `op`,
// two groups at a time; reads up to 2 bytes beyond the last group.
inline void PutGroups(const unsigned char*& ip, unsigned char*& op, std::size_t groups) {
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

}  // namespace

EncodeKernelResult EncodeBase64Groups(EncodeKernelState& state, const unsigned char* in, std::size_t length,
                                      std::size_t most, unsigned char* out, std::size_t room, bool crLf) {
  const std::size_t lineEnd = crLf ? 2 : 1;
  const unsigned char* ip = in;
  unsigned char* op = out;
  // Groups that the input (with the 2 bytes the 8-byte loads look at beyond
  // them) and the limit allow, and the room of the output.
  std::size_t groups = std::min(length < 2 ? 0 : (length - 2) / 3, most / 3);
  std::size_t outLeft = room;
  std::size_t column = state.column;
  auto putLineEnd = [&] {
    if (crLf) *op++ = '\r';
    *op++ = '\n';
    outLeft -= lineEnd;
  };
  for (;;) {
    if (column == 0) {
      std::size_t lines = std::min(groups / kLineGroups, outLeft / (kLineLength + lineEnd));
      // Most calls, between two steps of the bar, hold less than a line.
      const std::size_t vector = lines == 0 ? 0 : EncodeWholeLines(CurrentSimdPath(), ip, lines, op, crLf);
      ip += vector * kLineGroups * 3;
      op += vector * (kLineLength + lineEnd);
      outLeft -= vector * (kLineLength + lineEnd);
      for (std::size_t l = vector; l < lines; ++l) {
        PutGroups(ip, op, kLineGroups);
        outLeft -= kLineLength;
        putLineEnd();
      }
      groups -= lines * kLineGroups;
    }
    // The rest of a line, or as much of it as the spans allow, always with
    // room for a line end behind it.
    std::size_t n = std::min((kLineLength - column) / 4, groups);
    n = std::min(n, outLeft < lineEnd ? 0 : (outLeft - lineEnd) / 4);
    if (n == 0) break;
    PutGroups(ip, op, n);
    groups -= n;
    outLeft -= n * 4;
    column += n * 4;
    if (column < kLineLength) break;  // stopped short by a span
    putLineEnd();
    column = 0;
  }
  std::size_t taken = static_cast<std::size_t>(ip - in);
  if (taken > 0) {
    // The accumulator holds the last four bytes read (or, after one group,
    // the byte before it and the group).
    std::uint32_t before = taken > 3 ? std::uint32_t{ip[-4]} : state.bits;
    state.bits = before << 24 | std::uint32_t{ip[-3]} << 16 | std::uint32_t{ip[-2]} << 8 | ip[-1];
  }
  state.column = static_cast<unsigned>(column);
  return {taken, static_cast<std::size_t>(op - out)};
}
