// BinHex 4.0 (RFC 1741), with no stream and no application state: the text
// between its two ':' delimiters in 6-bit characters, under them the RLE90
// run-length coding, under that the header (the Mac OS name, the lengths of
// both forks), the data fork and the resource fork, each with its CRC-16.
// The data fork goes into a sink as it is decoded; the resource fork is only
// checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "decoder/transfer/transfer.h"

// CRC-16/XMODEM (polynomial 0x1021, not reflected, started at 0), which
// BinHex puts behind its header and each fork: BinHexCrc(BinHexCrc(0, a), b)
// is the CRC of a then b.
std::uint16_t BinHexCrc(std::uint16_t crc, const unsigned char* data, std::size_t length);

enum class BinHexStage {
  kBeforeText,  // before the ':' that begins a line and opens the text
  kHeader,
  kDataFork,
  kDataCrc,
  kResourceFork,
  kResourceCrc,
  kDone,  // both forks read and sound
  kBad,   // a character outside the alphabet, a CRC that disagrees, a run with nothing to repeat
};

// The header's fields as far as they matter here.
struct BinHexHeader {
  std::string name;  // in Mac OS Roman, as the header holds it
  std::uint32_t dataLength = 0, resourceLength = 0;
};

struct BinHexDecoder {
  BinHexStage stage = BinHexStage::kBeforeText;
  bool lineStart = true;    // kBeforeText: the next character begins a line
  bool closed = false;      // the ':' that closes the text was read
  bool stopAtHeader = false;  // give nothing beyond the header (a look ahead of the name)
  // The 6-bit characters' bit stream: `count` bits (0, 2, 4 or 6) pending.
  std::uint32_t bits = 0;
  int count = 0;
  // RLE90: a 0x90 read whose count byte is still to come, and the byte a
  // run repeats (none before the first byte).
  bool marker = false;
  int last = -1;
  // The header as read so far: 22 bytes of fields and a name of up to 255.
  unsigned char head[22 + 255];
  std::size_t headUsed = 0;
  BinHexHeader header;
  std::uint32_t left = 0;     // bytes of the fork being read still to come
  std::uint16_t crc = 0;      // of the fork (or header) being read
  std::uint16_t stated = 0;   // the CRC being read, its bytes so far
  int crcBytes = 0;
  std::uint64_t dataBytes = 0;  // of the data fork, given to the sink
};

// Reads `length` characters of BinHex text (line ends, CR or LF, anywhere;
// blanks and tabs passed over) and writes the data fork's bytes into `out`.
// Before the text opens, everything but a ':' that begins a line is passed
// over (the start line, a mail's prose); the text ends at the next ':'.
// Gives the number of characters taken: all of them, or those up to and
// with the closing ':', or fewer when it stopped (kBad, or the header read
// with `stopAtHeader`).
std::size_t BinHexText(BinHexDecoder& d, const unsigned char* text, std::size_t length, Sink& out);
// The header has been read and its CRC holds.
inline bool BinHexHeaderRead(const BinHexDecoder& d) {
  return d.stage != BinHexStage::kBeforeText && d.stage != BinHexStage::kHeader && d.stage != BinHexStage::kBad;
}
