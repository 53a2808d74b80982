// yEnc's keyword lines and data lines.
#include "decoder/yenc.h"

#include "decoder/crc32.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// A keyword line up to its first line end: a CR alone ends a line too.
std::string_view Body(std::string_view line) {
  std::size_t end = line.find_first_of("\r\n");
  return end == std::string_view::npos ? line : line.substr(0, end);
}

// Parameters "key=value" after the keyword, blanks between them; calls
// `take(key, value)` for each and stops at a false answer (giving false).
// "name=" takes the rest of the line.
template <typename Take>
bool ForEachParameter(std::string_view rest, Take take) {
  std::size_t at = 0;
  while (at < rest.size()) {
    while (at < rest.size() && IsBlank(rest[at])) ++at;
    if (at == rest.size()) break;
    std::size_t eq = rest.find('=', at);
    if (eq == std::string_view::npos) return false;
    std::string_view key = rest.substr(at, eq - at);
    std::size_t valueEnd = eq + 1;
    if (key == "name") {
      valueEnd = rest.size();
    } else {
      while (valueEnd < rest.size() && !IsBlank(rest[valueEnd])) ++valueEnd;
    }
    if (!take(key, rest.substr(eq + 1, valueEnd - eq - 1))) return false;
    at = valueEnd;
  }
  return true;
}

bool Decimal(std::string_view text, std::uint64_t& value) {
  if (text.empty() || text.size() > 19) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return true;
}

bool SmallDecimal(std::string_view text, int& value) {
  std::uint64_t v;
  if (!Decimal(text, v) || v > 1000000) return false;
  value = static_cast<int>(v);
  return true;
}

bool Hex32(std::string_view text, std::uint32_t& value) {
  if (text.empty() || text.size() > 8) return false;
  value = 0;
  for (char c : text) {
    unsigned d;
    if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
    else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') d = static_cast<unsigned>((c | 0x20) - 'a' + 10);
    else return false;
    value = value << 4 | d;
  }
  return true;
}

bool StartsWith(std::string_view line, std::string_view keyword) { return line.substr(0, keyword.size()) == keyword; }

}  // namespace

bool ParseYencBegin(std::string_view line, YencBegin& begin) {
  line = Body(line);
  if (!StartsWith(line, "=ybegin ")) return false;
  YencBegin b;
  bool sizeSeen = false;
  bool ok = ForEachParameter(line.substr(8), [&](std::string_view key, std::string_view value) {
    if (key == "name") {
      while (!value.empty() && IsBlank(value.back())) value.remove_suffix(1);
      b.name = std::string(value);
      return true;
    }
    if (key == "size") return sizeSeen = Decimal(value, b.size);
    if (key == "part") return SmallDecimal(value, b.part);
    if (key == "total") return SmallDecimal(value, b.total);
    return true;  // line= and any other parameter tell nothing needed
  });
  if (!ok || b.name.empty()) return false;
  b.hasSize = sizeSeen;
  begin = std::move(b);
  return true;
}

bool ParseYencPart(std::string_view line, YencPart& part) {
  line = Body(line);
  if (!StartsWith(line, "=ypart ")) return false;
  YencPart p;
  bool hasBegin = false, hasEnd = false;
  bool ok = ForEachParameter(line.substr(7), [&](std::string_view key, std::string_view value) {
    if (key == "begin") return hasBegin = Decimal(value, p.begin);
    if (key == "end") return hasEnd = Decimal(value, p.end);
    return true;
  });
  if (!ok || !hasBegin || !hasEnd || p.begin == 0 || p.begin > p.end + 1) return false;
  part = p;
  return true;
}

bool ParseYencEnd(std::string_view line, YencEnd& end) {
  line = Body(line);
  if (line != "=yend" && !StartsWith(line, "=yend ")) return false;
  YencEnd e;
  bool ok = ForEachParameter(line.substr(5), [&](std::string_view key, std::string_view value) {
    if (key == "size") return e.hasSize = Decimal(value, e.size);
    if (key == "part") return SmallDecimal(value, e.part);
    if (key == "pcrc32") return e.hasPcrc32 = Hex32(value, e.pcrc32);
    if (key == "crc32") return e.hasCrc32 = Hex32(value, e.crc32);
    return true;
  });
  if (!ok) return false;
  end = e;
  return true;
}

void StartYencFile(YencFile& file, const YencBegin& begin) {
  file = YencFile{};
  file.begin = begin;
  file.part = begin.part;
}

bool ContinueYencFile(YencFile& file, const YencBegin& begin) {
  if (file.part == 0 || begin.name != file.begin.name || begin.total != file.begin.total ||
      begin.part != file.part + 1)
    return false;
  file.part = begin.part;
  file.hasPartRange = false;
  file.partBytes = 0;
  file.partCrc = 0;
  file.escape = false;
  return true;
}

bool StartYencPart(YencFile& file, const YencPart& part) {
  if (part.begin != file.fileBytes + 1 || file.partBytes != 0) return false;
  file.partBegin = part.begin;
  file.partEnd = part.end;
  file.hasPartRange = true;
  return true;
}

std::size_t DecodeYencLine(YencFile& file, const unsigned char* line, std::size_t length, unsigned char* out) {
  unsigned char* o = out;
  std::size_t i = 0;
  if (file.escape && length > 0 && !IsLineEnd(static_cast<char>(line[0]))) {
    *o++ = static_cast<unsigned char>(line[0] - 106);
    i = 1;
  }
  file.escape = false;
  // One subtraction per byte; the rare '=' and the line end are the only
  // bytes that take a branch of their own.
  for (; i < length; ++i) {
    unsigned char c = line[i];
    if (c == '=') {
      if (i + 1 == length || IsLineEnd(static_cast<char>(line[i + 1]))) {
        file.escape = true;  // the critical character begins the next line
        break;
      }
      *o++ = static_cast<unsigned char>(line[++i] - 106);  // less 64, less 42
    } else if (c != '\r' && c != '\n') {
      *o++ = static_cast<unsigned char>(c - 42);
    }
  }
  std::size_t n = static_cast<std::size_t>(o - out);
  file.fileCrc = Crc32(file.fileCrc, out, n);
  file.partCrc = Crc32(file.partCrc, out, n);
  file.fileBytes += n;
  file.partBytes += n;
  return n;
}

YencVerdict EndYencPart(YencFile& file, const YencEnd& end) {
  const bool multipart = file.part != 0;
  const std::uint64_t counted = multipart ? file.partBytes : file.fileBytes;
  if (end.hasSize && end.size != counted) return YencVerdict::kMismatch;
  if (multipart && end.part != 0 && end.part != file.part) return YencVerdict::kMismatch;
  if (end.hasPcrc32 && end.pcrc32 != file.partCrc) return YencVerdict::kMismatch;
  if (file.hasPartRange && file.partBytes != file.partEnd - file.partBegin + 1) return YencVerdict::kMismatch;
  if (file.begin.hasSize && file.fileBytes > file.begin.size) return YencVerdict::kMismatch;
  bool last = !multipart || (file.begin.total != 0 ? file.part == file.begin.total
                                                   : file.begin.hasSize && file.fileBytes == file.begin.size);
  if (multipart && file.begin.total != 0 && file.part > file.begin.total) return YencVerdict::kMismatch;
  if (!last) {
    file.partBytes = 0;
    file.partCrc = 0;
    return YencVerdict::kPartDone;
  }
  if (end.hasCrc32 && end.crc32 != file.fileCrc) return YencVerdict::kMismatch;
  if (file.begin.hasSize && file.fileBytes != file.begin.size) return YencVerdict::kMismatch;
  return YencVerdict::kFileDone;
}
