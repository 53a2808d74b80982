// An AppleSingle file (application/applesingle, RFC 1740's appendix): a
// Mac OS file in one stream, as its header lays it out: the magic number
// 0x00051600, a version, 16 bytes of filler, a count of entries, and the
// entries' descriptors (an ID, an offset and a length, each 32 bits, big
// endian) over the bytes behind them.
#pragma once

#include <cstddef>
#include <vector>

#include "decoder/transfer/tnef.h"

// The file's data fork (entry ID 1; none makes it empty) under its real name
// (entry ID 3, Mac OS Roman as UTF-8; empty when it has none), as the one
// file of `files`, read out as a TNEF stream's files are; not whole when an
// entry runs past the bytes given. kUnreadable when the bytes do not begin
// with an AppleSingle header.
TnefResult AppleSingleFiles(const unsigned char* data, std::size_t size, std::vector<TnefFile>& files);
