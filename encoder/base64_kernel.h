// The encoder's whole-group kernel: bytes in memory to Base64 lines in
// memory, with no stream, no progress and no application state.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr char kEncodeAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Characters of a whole line of the body: a multiple of 4, so that a group of
// four never spans two lines and the pad characters never end a line.
inline constexpr int kEncodedLineLength = 72;

// What the kernel carries from one call to the next: the column of the line
// being written (a multiple of 4, below 72) and the bit accumulator, which
// holds the last four bytes taken, newest lowest, as the bit reader leaves it
// after whole groups.
struct EncodeKernelState {
  std::uint32_t bits;
  unsigned column;
};

struct EncodeKernelResult {
  std::size_t consumed;  // input bytes taken: whole groups of three
  std::size_t produced;  // output bytes written
};

// Encodes whole groups of three bytes of `in` (`length` bytes) as four
// characters each into `out` (`room` bytes), ending each line of 72
// characters with CR LF (`crLf`) or LF: as many groups as lie in the first
// `most` bytes and have 2 more bytes of `in` behind them (its 8-byte loads
// look at them), and as `out` takes with room for a line end behind the
// last. Reads and writes nothing outside the two spans; the groups it leaves
// are the exact routines' part.
EncodeKernelResult EncodeBase64Groups(EncodeKernelState& state, const unsigned char* in, std::size_t length,
                                      std::size_t most, unsigned char* out, std::size_t room, bool crLf);
