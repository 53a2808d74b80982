// The lines of a part's header block: header fields, their folded
// continuations, and the empty line that ends the block.
#include "decoder/decode_parts.h"
#include "core/helpers.h"

namespace {

// Enough for any parameter a mail program folds onto one line; the rest of a
// longer line is read and dropped, so a hostile line costs no memory.
constexpr std::size_t kHeaderLineLimit = 4096;

}  // namespace

// The search reads every header line of every part, twice for the block
// that names one: the bytes before the line end are taken from the stream's
// buffer a run at a time.
bool ReadHeaderLine(std::string& line) {
  Stream* in = appState.decodeIn;
  line.clear();
  int c = platform::StreamGetc(in);
  if (c < 0) return false;
  for (;;) {
    if (c == '\n') return true;
    if (c == '\r') {
      // CR LF, or a lone CR: either ends the line.
      std::int64_t at = platform::StreamTell(in);
      if (platform::StreamGetc(in) != '\n') platform::StreamSeek(in, at);
      return true;
    }
    if (line.size() < kHeaderLineLimit) line += static_cast<char>(c);
    std::span<const unsigned char> buffered = platform::StreamReadable(in);
    const unsigned char* run = buffered.data();
    const unsigned char* end = run + buffered.size();
    const unsigned char* stop = run;
    while (stop < end && *stop != '\n' && *stop != '\r') ++stop;
    std::size_t n = static_cast<std::size_t>(stop - run);
    std::size_t room = kHeaderLineLimit - line.size();
    line.append(reinterpret_cast<const char*>(run), n < room ? n : room);
    platform::StreamSkip(in, n);
    c = platform::StreamGetc(in);
    if (c < 0) return true;
  }
}

bool IsHeaderField(const std::string& line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] > ' ' && line[i] < 127 && line[i] != ':') ++i;
  // A Base64 line has no ':', so it is never taken for a field.
  return i > 0 && i < line.size() && line[i] == ':';
}

bool IsContinuation(const std::string& line) { return !line.empty() && (line[0] == ' ' || line[0] == '\t'); }

void SkipHeaderLines() {
  std::string line;
  for (;;) {
    std::int64_t at = platform::StreamTell(appState.decodeIn);
    if (!ReadHeaderLine(line)) return;
    if (!line.empty() && !IsContinuation(line) && !IsHeaderField(line)) {
      platform::StreamSeek(appState.decodeIn, at);
      return;
    }
  }
}
