// BinHex 4.0's three layers, each over a run of the one below: the 6-bit
// characters to bytes, RLE90 to the stream, the stream to the header and
// the forks.
#include "decoder/transfer/binhex.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// The 64 characters in the order of their values 0 to 63: the printable
// ASCII characters from '!' on, less those a mail or a terminal of 1985
// might change or mistake (the digit 7, 'O', 'W', 'g', 'n', 'o', the
// letters after 'r', and ':', which delimits the text).
constexpr char kAlphabet[] = "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";

// What a byte of the text is, besides a value 0 to 63.
constexpr unsigned char kSkip = 0x40;     // a line end or a blank: passed over
constexpr unsigned char kColon = 0x80;    // ':' closes the text
constexpr unsigned char kOutside = 0xFF;  // not BinHex: the text is bad

// The table the characters are looked up in: each byte's value, or one of
// the marks above. Any mark is above 63, so one test of four characters
// OR-ed together tells a whole group of values.
constexpr std::array<unsigned char, 256> MakeValues() {
  std::array<unsigned char, 256> t{};
  for (unsigned char& v : t) v = kOutside;
  for (unsigned i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<unsigned char>(i);
  t['\r'] = t['\n'] = t[' '] = t['\t'] = kSkip;
  t[':'] = kColon;
  return t;
}
constexpr std::array<unsigned char, 256> kValues = MakeValues();

// CRC-16/XMODEM a byte at a time: the register's high byte and the next
// byte pick the table's entry.
constexpr std::array<std::uint16_t, 256> MakeCrcTable() {
  std::array<std::uint16_t, 256> t{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned crc = i << 8;
    for (int b = 0; b < 8; ++b) crc = crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1;
    t[i] = static_cast<std::uint16_t>(crc);
  }
  return t;
}
constexpr std::array<std::uint16_t, 256> kCrcTable = MakeCrcTable();

constexpr unsigned char kRunMarker = 0x90;
// The header's fixed fields behind the name: version 1, type 4, creator 4,
// flags 2, the two lengths 4 each, the CRC 2; the name's length byte before.
constexpr std::size_t kHeaderFixed = 22;

std::uint32_t Big32(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

bool Stopped(const BinHexDecoder& d) {
  return d.stage == BinHexStage::kBad || (d.stopAtHeader && BinHexHeaderRead(d));
}

// The header complete: its CRC checked, its fields read.
void EndHeader(BinHexDecoder& d) {
  const std::size_t n = d.head[0];
  const unsigned char* fields = d.head + 1 + n;
  std::uint16_t stated = static_cast<std::uint16_t>(fields[19] << 8 | fields[20]);
  if (BinHexCrc(0, d.head, kHeaderFixed - 2 + n) != stated) {
    d.stage = BinHexStage::kBad;
    return;
  }
  d.header.name.assign(reinterpret_cast<const char*>(d.head + 1), n);
  d.header.dataLength = Big32(fields + 11);
  d.header.resourceLength = Big32(fields + 15);
  d.stage = BinHexStage::kDataFork;
  d.left = d.header.dataLength;
  d.crc = 0;
}

// The bytes of the stream, under the run-length coding: the header, then
// each fork and its CRC; the data fork's bytes go to `out`.
void TakeStream(BinHexDecoder& d, const unsigned char* p, std::size_t n, Sink& out) {
  while (n > 0) {
    switch (d.stage) {
      case BinHexStage::kHeader: {
        std::size_t need = d.headUsed == 0 ? 1 : kHeaderFixed + d.head[0];
        std::size_t k = std::min(need - d.headUsed, n);
        std::memcpy(d.head + d.headUsed, p, k);
        d.headUsed += k;
        p += k;
        n -= k;
        if (need > 1 && d.headUsed == need) {
          EndHeader(d);
          if (Stopped(d)) return;
        }
        break;
      }
      case BinHexStage::kDataFork:
      case BinHexStage::kResourceFork: {
        const bool data = d.stage == BinHexStage::kDataFork;
        std::size_t k = std::min<std::size_t>(d.left, n);
        d.crc = BinHexCrc(d.crc, p, k);
        if (data) {
          SinkWrite(out, p, k);
          d.dataBytes += k;
        }
        d.left -= static_cast<std::uint32_t>(k);
        p += k;
        n -= k;
        if (d.left == 0) {
          d.stage = data ? BinHexStage::kDataCrc : BinHexStage::kResourceCrc;
          d.stated = 0;
          d.crcBytes = 0;
        }
        break;
      }
      case BinHexStage::kDataCrc:
      case BinHexStage::kResourceCrc:
        d.stated = static_cast<std::uint16_t>(d.stated << 8 | *p++);
        --n;
        if (++d.crcBytes < 2) break;
        if (d.stated != d.crc) {
          d.stage = BinHexStage::kBad;
          return;
        }
        if (d.stage == BinHexStage::kResourceCrc) {
          d.stage = BinHexStage::kDone;
          return;  // what follows is the last group's padding
        }
        d.stage = BinHexStage::kResourceFork;
        d.left = d.header.resourceLength;
        d.crc = 0;
        break;
      default:
        return;
    }
  }
}

// RLE90 undone: 0x90 and a count n repeats the byte before it n - 1 more
// times; 0x90 0x00 is a 0x90 itself (which a later run may repeat). Runs
// of bytes without a marker go on as they stand.
void Expand(BinHexDecoder& d, const unsigned char* p, std::size_t n, Sink& out) {
  while (n > 0 && !Stopped(d)) {
    if (d.marker) {
      unsigned count = *p++;
      --n;
      d.marker = false;
      if (count == 0) {
        const unsigned char literal = kRunMarker;
        TakeStream(d, &literal, 1, out);
        d.last = kRunMarker;
      } else if (d.last < 0) {
        d.stage = BinHexStage::kBad;  // a run of nothing
      } else if (count > 1) {
        unsigned char run[255];
        std::memset(run, d.last, count - 1);
        TakeStream(d, run, count - 1, out);
      }
      continue;
    }
    const void* found = std::memchr(p, kRunMarker, n);
    std::size_t plain = found != nullptr ? static_cast<std::size_t>(static_cast<const unsigned char*>(found) - p) : n;
    if (plain > 0) {
      TakeStream(d, p, plain, out);
      d.last = p[plain - 1];
    }
    if (found == nullptr) return;
    p += plain + 1;
    n -= plain + 1;
    d.marker = true;
  }
}

}  // namespace

std::uint16_t BinHexCrc(std::uint16_t crc, const unsigned char* data, std::size_t length) {
  unsigned c = crc;
  for (std::size_t i = 0; i < length; ++i) c = (c << 8 ^ kCrcTable[(c >> 8 ^ data[i]) & 0xFF]) & 0xFFFF;
  return static_cast<std::uint16_t>(c);
}

std::size_t BinHexText(BinHexDecoder& d, const unsigned char* text, std::size_t length, Sink& out) {
  std::size_t i = 0;
  if (d.stage == BinHexStage::kBeforeText) {
    for (; i < length; ++i) {
      unsigned char c = text[i];
      if (c == ':' && d.lineStart) break;
      d.lineStart = c == '\r' || c == '\n';
    }
    if (i == length) return length;
    d.stage = BinHexStage::kHeader;
    ++i;
  }
  if (d.closed || Stopped(d)) return i;
  constexpr std::size_t kRoom = 768;
  unsigned char bytes[kRoom];
  std::size_t o = 0;
  while (i < length) {
    if (o + 3 > kRoom) {
      Expand(d, bytes, o, out);
      o = 0;
      if (Stopped(d)) return i;
    }
    // Whole groups of four characters, three bytes each, while no bits
    // are pending: the text's lines of 64 characters are 16 groups.
    if (d.count == 0) {
      std::size_t groups = std::min((length - i) / 4, (kRoom - o) / 3);
      for (; groups > 0; --groups) {
        unsigned a = kValues[text[i]], b = kValues[text[i + 1]], c = kValues[text[i + 2]], e = kValues[text[i + 3]];
        if ((a | b | c | e) > 63) break;
        std::uint32_t v = a << 18 | b << 12 | c << 6 | e;
        bytes[o] = static_cast<unsigned char>(v >> 16);
        bytes[o + 1] = static_cast<unsigned char>(v >> 8);
        bytes[o + 2] = static_cast<unsigned char>(v);
        o += 3;
        i += 4;
      }
      if (i == length || o + 3 > kRoom) continue;
    }
    // One character on its own: a line end or blank, the closing ':', a
    // character outside the alphabet, or one of a group that a line end
    // or the text's end splits.
    unsigned v = kValues[text[i++]];
    if (v < 64) {
      d.bits = d.bits << 6 | v;
      d.count += 6;
      if (d.count >= 8) {
        d.count -= 8;
        bytes[o++] = static_cast<unsigned char>(d.bits >> d.count);
        d.bits &= (1u << d.count) - 1;
      }
    } else if (v == kColon) {
      d.closed = true;  // the bits still pending are the last group's padding
      break;
    } else if (v == kOutside) {
      // What came before it is read as it would be in any split of the text.
      Expand(d, bytes, o, out);
      d.stage = BinHexStage::kBad;
      return i - 1;
    }
  }
  Expand(d, bytes, o, out);
  return i;
}
