#include <cstring>

#include "core/helpers.h"

// A lone CR ends a line as CR LF and LF do: mails saved on classic Mac OS
// end every line so, and would otherwise arrive as one long line in pieces.
bool ReadLine(char* buffer, Stream* in) {
  std::size_t n = platform::StreamReadLine(in, buffer, kLineSize - 1);
  if (n == 0) return false;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (buffer[i] != '\r' || buffer[i + 1] == '\n') continue;
    // The bytes behind the CR are the next line's: they go back to the stream.
    platform::StreamSeek(in, platform::StreamTell(in) - static_cast<std::int64_t>(n - i - 1));
    buffer[i + 1] = 0;
    return true;
  }
  return true;
}
