// The attachment-name builder over any input: line after line, as the name
// search reads a part, with the header-block skip after every name found.
// Every name must be a plain file name of the 8.3 form that cannot leave the
// directory it is created in, and every call must read on.
#include <cstring>

#include "decoder/decode_parts.h"
#include "decoder/decoder.h"
#include "fuzz/fuzz_support.h"
#include "core/helpers.h"

namespace {

void CheckName(const char* name) {
  std::size_t n = ::strnlen(name, kNameSize);
  fuzzing::Require(n > 0 && n < kNameSize, "a name found is 1 to 12 characters");
  const char* dot = std::strchr(name, '.');
  fuzzing::Require(dot != nullptr && dot - name <= 8, "a name has its '.' after a base of at most 8");
  fuzzing::Require(n - static_cast<std::size_t>(dot - name) - 1 <= 3, "an extension has at most 3 characters");
  fuzzing::Require(std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0, "a name is not . or ..");
  for (std::size_t i = 0; i < n; ++i) {
    auto c = static_cast<unsigned char>(name[i]);
    fuzzing::Require(c != '/' && c != '\\' && c != ':', "a name holds no separator or drive");
    fuzzing::Require(c >= 32 && c != 127, "a name holds no control character");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string path = fuzzing::ScratchRoot() + "/name-input.txt";
  fuzzing::WriteFile(path, data, size);
  fuzzing::Session session(false);
  session.OpenDecodeInput(path);
  Stream* in = appState.decodeIn;
  auto length = static_cast<std::int64_t>(size);

  std::size_t calls = 0;
  for (;;) {
    std::int64_t before = platform::StreamTell(in);
    WORD scanned = appState.linesScanned;
    char name[kNameSize + 8];
    std::memset(name, 0x55, sizeof name);  // a byte written past the name's 13 shows
    bool read = FindAttachmentName(name);
    std::int64_t after = platform::StreamTell(in);
    fuzzing::Require(name[kNameSize] == 0x55, "the name stays inside its 13 bytes");
    fuzzing::Require(after <= length, "the read position stays inside the input");
    if (!read) {
      fuzzing::Require(after == before && before == length, "nothing is left to read only at the end");
      fuzzing::Require(appState.nameFound == 0, "no name at the end of the input");
      break;
    }
    fuzzing::Require(after > before, "a call that reads a line moves on");
    fuzzing::Require(appState.linesScanned == scanned || appState.linesScanned == scanned + 1,
                     "a call counts at most one line");
    if (appState.nameFound) {
      fuzzing::Require(appState.linesScanned == scanned, "a line with a name is not counted");
      CheckName(name);
      SkipHeaderBlock();
      std::int64_t body = platform::StreamTell(in);
      fuzzing::Require(body >= after && body <= length, "the body begins behind the name's line");
    }
    fuzzing::Require(!platform::StreamFailed(in), "reading a regular file never fails");
    fuzzing::Require(++calls <= size + 1, "the search ends");
  }
  return 0;
}
