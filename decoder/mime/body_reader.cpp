// The body reader: the one reader of an input's lines, and the one judge of
// where a body ends. The search reads header blocks and text through it;
// every body decoder asks it for the body's lines, runs or bytes, and it
// answers at the line that ends the body.
#include <cstring>

#include "core/helpers.h"
#include "decoder/mime/mime.h"

namespace {

// A line up to this long is held in the stream's buffer whole as it is read.
constexpr std::size_t kWholeLine = 16384;

bool NextShortLine(void* context, char* line) { return ReadShortLine(*static_cast<BodyReader*>(context), line); }

}  // namespace

void StartBodyReader(BodyReader& r, Stream* in) {
  r = BodyReader{};
  r.in = in;
  if (in == nullptr) return;
  std::size_t have = platform::StreamLookAhead(in, 5);
  r.mbox = have >= 5 && std::memcmp(platform::StreamReadable(in).data(), "From ", 5) == 0;
}

bool ReaderFailed(const BodyReader& r) { return platform::StreamFailed(r.in); }

// Every header line of every part is read here, from the stream's buffer.
// A line is kept in the buffer whole while it is short (a look ahead reads
// more behind it before any of it is taken), so that a return to its start
// stays inside the buffer; a longer line is taken a buffer at a time.
// The rest of a line longer than its limit is read and dropped, so a
// hostile line costs no memory.
bool ReadInputLine(BodyReader& r, std::string& line, std::size_t limit) {
  Stream* in = r.in;
  line.clear();
  std::size_t scanned = 0;  // bytes of the buffer known to hold no line end
  bool any = false;
  for (;;) {
    std::span<const unsigned char> buffered = platform::StreamReadable(in);
    const unsigned char* run = buffered.data();
    const unsigned char* end = run + buffered.size();
    const unsigned char* stop = run + scanned;
    while (stop < end && *stop != '\n' && *stop != '\r') ++stop;
    std::size_t n = static_cast<std::size_t>(stop - run);
    if (stop == end && n < kWholeLine) {
      if (platform::StreamLookAhead(in, n + 1) > n) {
        scanned = n;
        continue;
      }
      // The look ahead may have moved the bytes within the buffer: the
      // last line of an input without a line end is taken from where
      // they are now.
      buffered = platform::StreamReadable(in);
      run = buffered.data();
      end = stop = run + n;
    }
    std::size_t room = limit > line.size() ? limit - line.size() : 0;
    line.append(reinterpret_cast<const char*>(run), n < room ? n : room);
    platform::StreamSkip(in, n);
    any = any || n > 0;
    if (stop == end) {
      // The buffer held no line end: the rest of a long line, or the input's end.
      if (platform::StreamLookAhead(in, 1) == 0) return any;
      scanned = 0;
      continue;
    }
    platform::StreamSkip(in, 1);
    // CR LF, or a lone CR: either ends the line.
    if (*stop == '\r' && platform::StreamLookAhead(in, 1) > 0 && platform::StreamReadable(in)[0] == '\n')
      platform::StreamSkip(in, 1);
    return true;
  }
}

bool ReadShortLine(BodyReader& r, char* line) { return ReadLine(line, r.in); }

ReaderMark MarkPlace(const BodyReader& r) { return {platform::StreamTell(r.in)}; }

void ReturnTo(BodyReader& r, const ReaderMark& mark) { platform::StreamSeek(r.in, mark.at); }

bool IsSeparator(const BodyReader& r, const std::string& line) {
  return r.mbox && line.rfind("From ", 0) == 0 && (r.lastLineEmpty || IsWellFormedFromLine(line));
}

bool EndsBody(const BodyReader& r, const std::string& line) {
  return IsDelimiter(r.delimiters, line) || IsSeparator(r, line);
}

bool MayEndBody(const BodyReader& r, const unsigned char* start, std::size_t length) {
  if (length >= 2 && start[0] == '-' && start[1] == '-') return InMultipart(r.delimiters);
  return r.mbox && length >= 5 && std::memcmp(start, "From ", 5) == 0;
}

void CountInputUnits(std::size_t n) {
  while (n > 0) {
    std::uint32_t quiet = QuietProgressUnits();
    if (n <= quiet) {
      CountQuietUnits(static_cast<std::uint32_t>(n));
      return;
    }
    CountQuietUnits(quiet);
    AdvanceProgress();
    n -= quiet + 1u;
  }
}

bool NextBodyLine(BodyReader& r, std::string& line, std::size_t limit) {
  ReaderMark at = MarkPlace(r);
  r.lineStart = at.at;
  r.lineStartEmpty = r.lastLineEmpty;
  if (!ReadInputLine(r, line, limit)) {
    r.end = BodyEnd::kInputEnd;
    return false;
  }
  CountInputUnits(static_cast<std::size_t>(platform::StreamTell(r.in) - at.at));
  if (EndsBody(r, line)) {
    bool separator = IsSeparator(r, line);
    ReturnTo(r, at);
    r.lastLineEmpty = separator;
    r.end = BodyEnd::kEndLine;
    return false;
  }
  r.lastLineEmpty = line.empty();
  return true;
}

void GiveBackLine(BodyReader& r) {
  ReturnTo(r, ReaderMark{r.lineStart});
  r.lastLineEmpty = r.lineStartEmpty;
}

std::span<const unsigned char> BodyBytes(BodyReader& r, std::size_t want) {
  platform::StreamLookAhead(r.in, want);
  return platform::StreamReadable(r.in);
}

void TakeBodyBytes(BodyReader& r, std::size_t n) { platform::StreamSkip(r.in, n); }

bool DelimiterAhead(BodyReader& r) {
  ReaderMark at = MarkPlace(r);
  std::string line;
  ReadInputLine(r, line);
  ReturnTo(r, at);
  return IsDelimiter(r.delimiters, line);
}

bool SeparatorAhead(BodyReader& r) {
  if (!r.mbox) return false;
  ReaderMark at = MarkPlace(r);
  std::string line;
  ReadInputLine(r, line);
  ReturnTo(r, at);
  return IsWellFormedFromLine(line);
}

void EndBody(BodyReader& r, BodyEnd how) { r.end = how; }

bool FirstLineEndsInLoneCr(BodyReader& r) {
  constexpr std::size_t kLook = std::size_t{64} << 10;
  std::span<const unsigned char> bytes = BodyBytes(r, kLook);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') return false;
    if (bytes[i] == '\r') {
      if (i + 1 < bytes.size()) return bytes[i + 1] != '\n';
      // The CR is the last byte looked at: the byte behind it decides.
      return platform::StreamLookAhead(r.in, i + 2) < i + 2 || platform::StreamReadable(r.in)[i + 1] != '\n';
    }
  }
  return false;
}

int SniffAhead(BodyReader& r, std::string& extension) {
  ReaderMark start = MarkPlace(r);
  char line[kSniffLineSize];
  int kind = 0;
  if (ReadShortLine(r, line)) kind = SniffSignature(line, LineSource{NextShortLine, &r}, extension);
  ReturnTo(r, start);
  return kind;
}
