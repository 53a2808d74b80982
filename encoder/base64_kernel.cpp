// Whole groups of three bytes as four Base64 characters each, two groups per
// 8-byte load through a table of character pairs, whole lines at a time
// where a line starts.
#include "encoder/base64_kernel.h"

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

// `groups` groups of three bytes from `ip` as four characters each at `op`.
// The 8-byte loads look 2 bytes beyond the six they use, so they run only
// while `ip` has 8 bytes before `iend`; the last groups go one at a time.
inline void PutGroups(const unsigned char*& ip, const unsigned char* iend, unsigned char*& op, std::size_t groups) {
  for (; groups >= 2 && iend - ip >= 8; groups -= 2) {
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
  for (; groups > 0; --groups) {
    std::uint32_t n = (std::uint32_t{ip[0]} << 16) | (std::uint32_t{ip[1]} << 8) | ip[2];
    std::memcpy(op, &kPairs[n >> 12], 2);
    std::memcpy(op + 2, &kPairs[n & 0xFFF], 2);
    ip += 3;
    op += 4;
  }
}

}  // namespace

EncodeKernelResult EncodeBase64Groups(EncodeKernelState& state, const unsigned char* in, std::size_t length,
                                      unsigned char* out, std::size_t room, bool crLf) {
  const std::size_t lineEnd = crLf ? 2 : 1;
  const unsigned char* ip = in;
  const unsigned char* const iend = in + length;
  unsigned char* op = out;
  unsigned char* const oend = out + room;
  std::size_t column = state.column;
  auto inputGroups = [&] { return static_cast<std::size_t>(iend - ip) / 3; };
  auto outputRoom = [&] { return static_cast<std::size_t>(oend - op); };
  auto putLineEnd = [&] {
    if (crLf) *op++ = '\r';
    *op++ = '\n';
  };
  for (;;) {
    if (column == 0) {
      std::size_t lines = std::min(inputGroups() / kLineGroups, outputRoom() / (kLineLength + lineEnd));
      for (std::size_t l = 0; l < lines; ++l) {
        PutGroups(ip, iend, op, kLineGroups);
        putLineEnd();
      }
    }
    // The rest of a line, or as much of it as the spans allow; the line's
    // last group only with room for the line end behind it.
    std::size_t groups = std::min((kLineLength - column) / 4, inputGroups());
    std::size_t fit = outputRoom() / 4;
    if (groups * 4 + column == kLineLength && groups * 4 + lineEnd > outputRoom()) fit = std::min(fit, groups - 1);
    groups = std::min(groups, fit);
    if (groups == 0) break;
    PutGroups(ip, iend, op, groups);
    column += groups * 4;
    if (column < kLineLength) break;  // stopped short by a span
    putLineEnd();
    column = 0;
  }
  std::size_t taken = static_cast<std::size_t>(ip - in);
  for (std::size_t i = taken > 4 ? taken - 4 : 0; i < taken; ++i) state.bits = state.bits << 8 | in[i];
  state.column = static_cast<unsigned>(column);
  return {taken, static_cast<std::size_t>(op - out)};
}
