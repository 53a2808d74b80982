// yEnc blocks inside a text (=ybegin, =ypart, the data lines, =yend), line
// by line, with no stream and no application state. The caller reads the
// lines and writes the bytes; these routines parse the keyword lines,
// decode the data lines and check sizes and CRC-32s.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// "=ybegin part=1 total=2 line=128 size=123456 name=my file.dat": the
// parameters in any order, name= last and taking the rest of the line (up
// to its first CR or LF; trailing blanks left out). Absent numbers are 0.
struct YencBegin {
  std::string name;
  std::uint64_t size = 0;
  bool hasSize = false;
  int part = 0;   // 0: a single-part file
  int total = 0;  // 0: not given
};
// True for a "=ybegin " line with a name that is not empty; a line that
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

// One file from its first =ybegin to its last =yend, across its parts.
struct YencFile {
  YencBegin begin;  // the first part's
  int part = 0;     // the part being read (0: single-part)
  std::uint64_t partBegin = 0, partEnd = 0;  // of the =ypart line, when given
  bool hasPartRange = false;
  std::uint64_t fileBytes = 0, partBytes = 0;
  std::uint32_t fileCrc = 0, partCrc = 0;
  bool escape = false;  // the last data line ended in '='
};

// A new file at its (first) =ybegin.
void StartYencFile(YencFile& file, const YencBegin& begin);
// A later part's =ybegin: true when it carries the same name and total and
// the next part number, and then the file reads that part.
bool ContinueYencFile(YencFile& file, const YencBegin& begin);
// The part's =ypart line: true when its range begins where the file's bytes
// stand (parts come in order within one input).
bool StartYencPart(YencFile& file, const YencPart& part);

// Decodes one data line (CR and LF, its line end, are dropped wherever they
// stand) into `out`, with room for `length` bytes; gives the count. A
// byte is the character less 42; '=' makes the next character a critical
// one, less 64 more (an '=' last on the line applies to the next line's first
// character). The bytes are added to the file's counts and CRCs.
std::size_t DecodeYencLine(YencFile& file, const unsigned char* line, std::size_t length, unsigned char* out);

enum class YencVerdict {
  kPartDone,  // the part is whole and sound; more parts are to come
  kFileDone,  // the file is whole and sound: keep it
  kMismatch,  // a size, part number or CRC disagrees: keep nothing of the file
};
// The =yend line of the part being read. Checks every value given: size=
// (the part's bytes for a part, the file's otherwise), part=, pcrc32= (the
// part's CRC), and crc32= (the whole file's, on a single-part file and on
// the last part, which is the part numbered total=, or the one that brings
// the file to its =ybegin size=); a part's byte count must also fill its
// =ypart range, and the file's its size=.
YencVerdict EndYencPart(YencFile& file, const YencEnd& end);
