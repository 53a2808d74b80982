// The decoder kernel's vector loop: blocks of alphabet characters, nothing
// else, to bytes.
#pragma once

#include <cstddef>

#include "core/simd_path.h"

// Decodes whole blocks (32 characters with AVX2, 16 with SSSE3) from `in`
// while each block holds only alphabet characters (a top-bit byte counts as
// the 7-bit character beneath it), within the first `length` bytes, and
// while `room` bytes of `out` take a block's bytes and the few spare bytes
// its store writes behind them. Gives the characters taken, a multiple of
// the block; each 4 gave 3 bytes at `out`, the first character highest.
// The scalar path takes none.
std::size_t DecodeAlphabetBlocks(SimdPath path, const unsigned char* in, std::size_t length, unsigned char* out,
                                 std::size_t room);
