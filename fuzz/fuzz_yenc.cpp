// yEnc's keyword and data lines over any bytes, read as a caller reads
// them: every data line decodes within its room, the file's counts and
// CRCs are those of the bytes given, and a verdict of a whole file is given
// only when every value it was checked against holds.
#include <string>
#include <string_view>
#include <vector>

#include "decoder/crc32.h"
#include "decoder/yenc.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  YencFile file;
  bool started = false;
  std::string bytes;  // the file's bytes so far
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    end = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view line = text.substr(at, end - at);
    at = end;
    YencBegin begin;
    YencPart part;
    YencEnd yend;
    if (ParseYencBegin(line, begin)) {
      fuzzing::Require(!begin.name.empty(), "a begin line has a name");
      if (!started || !ContinueYencFile(file, begin)) {
        StartYencFile(file, begin);
        bytes.clear();
      }
      started = true;
    } else if (!started) {
      continue;
    } else if (ParseYencPart(line, part)) {
      fuzzing::Require(part.begin >= 1 && part.begin <= part.end + 1, "a part's range is ordered");
      StartYencPart(file, part);
    } else if (ParseYencEnd(line, yend)) {
      YencVerdict verdict = EndYencPart(file, yend);
      if (verdict == YencVerdict::kFileDone) {
        fuzzing::Require(!yend.hasCrc32 || yend.crc32 == file.fileCrc, "a whole file has its crc32=");
        fuzzing::Require(!file.begin.hasSize || file.fileBytes == file.begin.size, "a whole file has its size=");
      }
      started = false;
    } else {
      std::vector<unsigned char> out(line.size() + 1, 0xA5);
      std::size_t n = DecodeYencLine(file, reinterpret_cast<const unsigned char*>(line.data()), line.size(), out.data());
      fuzzing::Require(n <= line.size() && out[line.size()] == 0xA5, "a data line writes within its room");
      bytes.append(reinterpret_cast<const char*>(out.data()), n);
      fuzzing::Require(file.fileBytes == bytes.size(), "the file counts the bytes given");
      fuzzing::Require(file.fileCrc == Crc32(0, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()),
                       "the file's CRC is that of the bytes given");
    }
  }
  return 0;
}
