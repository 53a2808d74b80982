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

// Encodes as many whole groups of three bytes of `in` (`length` bytes) as
// `out` (`room` bytes) takes, four characters each, ending each line of 72
// characters with CR LF (`crLf`) or LF. A group that completes a line is
// written only with room for its line end. Reads and writes nothing outside
// the two spans.
EncodeKernelResult EncodeBase64Groups(EncodeKernelState& state, const unsigned char* in, std::size_t length,
                                      unsigned char* out, std::size_t room, bool crLf);
