// The TNEF reader over any bytes, through the decoder's TNEF routine: no
// crash or sanitizer report, and every file given stands for bytes the
// input holds: a whole file is a run of the input's bytes (all of them
// together at most as long as the input), a cut one has no data and comes
// last, and no name holds a NUL. Each input is read twice: as it is, and
// with every attribute's checksum made right, so that changed bytes inside
// an attribute reach the MAPI property reader instead of stopping at the
// checksum.
#include <cstdint>
#include <string_view>
#include <vector>

#include "decoder/transfer/tnef.h"
#include "fuzz/fuzz_support.h"

namespace {

// The attributes' checksums set to the sums of their data, as far as the
// attributes' lengths frame them.
std::vector<std::uint8_t> WithChecksumsMade(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  std::size_t pos = 6;
  while (pos + 9 <= size) {
    std::size_t length = std::size_t{bytes[pos + 5]} | (std::size_t{bytes[pos + 6]} << 8) |
                         (std::size_t{bytes[pos + 7]} << 16) | (std::size_t{bytes[pos + 8]} << 24);
    if (length > size - pos - 9 || size - pos - 9 - length < 2) break;
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < length; ++i) sum += bytes[pos + 9 + i];
    bytes[pos + 9 + length] = static_cast<std::uint8_t>(sum);
    bytes[pos + 9 + length + 1] = static_cast<std::uint8_t>(sum >> 8);
    pos += 9 + length + 2;
  }
  return bytes;
}

void Check(const std::uint8_t* data, std::size_t size) {
  const std::string_view stream(reinterpret_cast<const char*>(data), size);
  std::vector<TnefFile> files;
  TnefResult result = TnefAttachments(data, size, files);
  fuzzing::Require((result == TnefResult::kFiles) == !files.empty(), "files are given exactly when found");
  std::size_t total = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const TnefFile& f = files[i];
    fuzzing::Require(f.name.find('\0') == std::string::npos, "a file's name holds no NUL", f.name);
    fuzzing::Require(f.data.size() <= size, "a file is at most as long as the stream");
    fuzzing::Require(stream.find(f.data) != std::string_view::npos, "a file's bytes stand in the stream", f.name);
    if (!f.whole) {
      fuzzing::Require(f.data.empty(), "a cut file has no data", f.name);
      fuzzing::Require(i + 1 == files.size(), "a cut file is the last one read", f.name);
    }
    total += f.data.size();
  }
  fuzzing::Require(total <= size, "the files together are at most as long as the stream");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Check(data, size);
  std::vector<std::uint8_t> repaired = WithChecksumsMade(data, size);
  Check(repaired.data(), repaired.size());
  return 0;
}
