// The keyword lines of uuencode and yEnc blocks.
#include "decoder/mime/block_lines.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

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

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

}  // namespace

bool ParseYencBegin(std::string_view line, YencBegin& begin) {
  line = Body(line);
  if (!StartsWith(line, "=ybegin ")) return false;
  YencBegin b;
  bool sizeSeen = false, nameSeen = false;
  bool ok = ForEachParameter(line.substr(8), [&](std::string_view key, std::string_view value) {
    if (key == "name") {
      while (!value.empty() && IsBlank(value.back())) value.remove_suffix(1);
      b.name = std::string(value);
      nameSeen = true;
      return true;
    }
    if (key == "size") return sizeSeen = Decimal(value, b.size);
    if (key == "part") return SmallDecimal(value, b.part);
    if (key == "total") return SmallDecimal(value, b.total);
    if (key == "line" && !Decimal(value, b.line)) b.line = 0;  // a hint only: the lines are read whatever it says
    return true;  // any other parameter tells nothing needed
  });
  if (!ok || !nameSeen) return false;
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

bool IsBinHexStart(std::string_view line) { return StartsWith(line, "(This file must be converted"); }

bool ParseUuBegin(std::string_view line, UuBegin& begin) {
  line = Body(line);
  if (line.substr(0, 6) != "begin ") return false;
  std::size_t at = 6;
  unsigned mode = 0;
  while (at < line.size() && IsOctal(line[at])) mode = mode * 8 + static_cast<unsigned>(line[at++] - '0');
  std::size_t digits = at - 6;
  if (digits < 3 || digits > 4 || at >= line.size() || line[at] != ' ' || at + 1 == line.size()) return false;
  begin.mode = mode;
  begin.name = std::string(line.substr(at + 1));
  return true;
}
