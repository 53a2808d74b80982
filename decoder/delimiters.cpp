// Where a part's body ends: the delimiters of the boundaries in force and,
// in an mbox, the separator of the next mail.
#include <algorithm>
#include <cstring>

#include "decoder/decode_parts.h"
#include "decoder/decoder.h"

void ForgetBoundaries() {
  std::vector<std::string>().swap(decodeJob.boundaries);
  std::unordered_map<std::string, std::uint32_t>().swap(decodeJob.boundariesOpen);
  decodeJob.boundariesLost = 0;
}

namespace {

// A boundary has at most 70 characters (RFC 2046); longer values are not
// kept. A real mail nests a few multiparts and a digest of any size only
// one or two, so a depth beyond this is a hostile mail's: its boundaries are
// not kept, and `boundariesLost` takes their place, so that it costs no
// memory and its parts are still found.
constexpr std::size_t kBoundaryLength = 70;
constexpr std::size_t kBoundariesKept = 1000;

// The boundary a "--" line names, with the blanks behind it left out, and
// whether "--" closes it. Both forms are given: a boundary may itself end in
// "--".
std::string Named(const std::string& line) {
  std::size_t end = line.find_last_not_of(" \t");
  return end == std::string::npos || end < 2 ? std::string() : line.substr(2, end - 1);
}

bool StartsWithDashes(const std::string& line) { return line.size() >= 2 && line[0] == '-' && line[1] == '-'; }

bool Open(const std::string& name) { return decodeJob.boundariesOpen.count(name) != 0; }

// The innermost open multipart whose boundary `name` is, or -1.
long Find(const std::string& name) {
  if (!Open(name)) return -1;
  const std::vector<std::string>& b = decodeJob.boundaries;
  for (std::size_t i = b.size(); i-- > 0;)
    if (b[i] == name) return static_cast<long>(i);
  return -1;
}

// The multiparts from `at` inwards close.
void CloseFrom(std::size_t at) {
  std::vector<std::string>& b = decodeJob.boundaries;
  while (b.size() > at) {
    auto it = decodeJob.boundariesOpen.find(b.back());
    if (it != decodeJob.boundariesOpen.end() && --it->second == 0) decodeJob.boundariesOpen.erase(it);
    b.pop_back();
  }
}

// A line that begins "--" and a character a boundary may begin with.
bool LooksLikeDelimiter(const std::string& line) {
  return StartsWithDashes(line) && (line.size() == 2 || (line[2] != ' ' && line[2] != '\t'));
}

}  // namespace

void DeclareBoundary(const std::string& boundary) {
  if (boundary.size() > kBoundaryLength) return;
  if (decodeJob.boundaries.size() >= kBoundariesKept) {
    decodeJob.boundariesLost = 1;
    return;
  }
  decodeJob.boundaries.push_back(boundary);
  ++decodeJob.boundariesOpen[boundary];
}

bool IsDelimiter(const std::string& line) {
  if (!StartsWithDashes(line)) return false;
  if (decodeJob.boundariesLost && LooksLikeDelimiter(line)) return true;
  if (decodeJob.boundaries.empty()) return false;
  std::string name = Named(line);
  if (Open(name)) return true;
  return name.size() >= 2 && name.compare(name.size() - 2, 2, "--") == 0 && Open(name.substr(0, name.size() - 2));
}

void CloseMultiparts(const std::string& line) {
  std::string name = Named(line);
  if (name.size() < 2 || name.compare(name.size() - 2, 2, "--") != 0) return;
  long at = Find(name.substr(0, name.size() - 2));
  // "--B--" where B is open: B and every multipart opened inside it close.
  if (at >= 0 && !Open(name)) CloseFrom(static_cast<std::size_t>(at));
}

bool IsSeparator(const std::string& line) {
  return decodeJob.mbox && decodeJob.lastLineEmpty && line.rfind("From ", 0) == 0;
}

bool EndsBody(const std::string& line) { return IsDelimiter(line) || IsSeparator(line); }

bool MayEndBody(const unsigned char* start, std::size_t length) {
  if (length >= 2 && start[0] == '-' && start[1] == '-')
    return !decodeJob.boundaries.empty() || decodeJob.boundariesLost;
  return decodeJob.mbox && decodeJob.lastLineEmpty && length >= 5 && std::memcmp(start, "From ", 5) == 0;
}

std::string BlockName(const std::string& raw) {
  std::string name = SafeName(raw);
  return appState.longNames != 0 ? LongName(name) : ShortName(name);
}
