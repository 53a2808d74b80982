// The encoder kernel's vector loop: whole lines of 72 characters.
#pragma once

#include <cstddef>

#include "core/simd_path.h"

// Encodes `lines` whole lines: 54 bytes of `in` to 72 characters at `out`
// and a line end (CR LF when `crLf`, else LF) behind each. Reads only the
// lines' bytes and writes only the lines' characters; gives the lines done,
// none on the scalar path.
std::size_t EncodeWholeLines(SimdPath path, const unsigned char* in, std::size_t lines, unsigned char* out, bool crLf);
