// The keyword lines of the blocks a text may carry: uuencode's "begin"
// line, and yEnc's =ybegin, =ypart and =yend lines. The part search knows a
// block by its begin line; the block's decoder reads the rest.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// "begin 644 name": "begin", one blank, three or four octal digits, one
// blank, and a name of at least one character that takes the rest of the
// line (up to its first CR or LF, blanks inside and at its end kept). The
// mode is read but grants nothing: it is for the caller to ignore.
struct UuBegin {
  unsigned mode = 0;
  std::string name;
};
bool ParseUuBegin(std::string_view line, UuBegin& begin);

// "(This file must be converted with BinHex 4.0)", which begins a BinHex
// file: the line starts so up to "converted", the rest being each tool's
// own (macutils' binhex writes "; you knew that already.)").
bool IsBinHexStart(std::string_view line);

// "=ybegin part=1 total=2 line=128 size=123456 name=my file.dat": the
// parameters in any order, name= last and taking the rest of the line (up
// to its first CR or LF; trailing blanks left out). Absent numbers are 0.
struct YencBegin {
  std::string name;
  std::uint64_t size = 0;
  bool hasSize = false;
  int part = 0;   // 0: a single-part file
  int total = 0;  // 0: not given
  std::uint64_t line = 0;  // the line length the encoder wrote; 0: not given or not a number
};
// True for a "=ybegin " line with a name= parameter (its value may be
// empty: the name rules then name the file after the input); a line that
// starts so but holds a number that cannot be read (or none for size=) is
// not a begin line.
bool ParseYencBegin(std::string_view line, YencBegin& begin);

// "=ypart begin=1 end=100000": the part's first and last byte in the file,
// counted from 1. True when both are there and 1 <= begin <= end + 1.
struct YencPart {
  std::uint64_t begin = 0, end = 0;
};
bool ParseYencPart(std::string_view line, YencPart& part);

// "=yend size=100000 part=1 pcrc32=abcdef12 crc32=abcdef12": each value
// optional; the CRCs are hex, either case.
struct YencEnd {
  std::uint64_t size = 0;
  bool hasSize = false;
  int part = 0;
  std::uint32_t pcrc32 = 0, crc32 = 0;
  bool hasPcrc32 = false, hasCrc32 = false;
};
bool ParseYencEnd(std::string_view line, YencEnd& end);
