// The data fork and the real name out of an AppleSingle file's entries.
#include "decoder/transfer/applesingle.h"

#include <cstdint>
#include <string>

#include "decoder/names/names.h"

namespace {

constexpr std::uint32_t kMagic = 0x00051600;
constexpr std::size_t kHeaderSize = 26;  // magic, version, filler, count
constexpr std::size_t kDescriptorSize = 12;
constexpr std::uint32_t kDataFork = 1;
constexpr std::uint32_t kRealName = 3;

std::uint32_t Big32(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

}  // namespace

TnefResult AppleSingleFiles(const unsigned char* data, std::size_t size, std::vector<TnefFile>& files) {
  if (size < kHeaderSize || Big32(data) != kMagic) return TnefResult::kUnreadable;
  const std::size_t count = static_cast<std::size_t>(data[24] << 8 | data[25]);
  TnefFile file;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = kHeaderSize + i * kDescriptorSize;
    if (at + kDescriptorSize > size) {
      file.whole = false;
      break;
    }
    const std::uint32_t id = Big32(data + at);
    if (id != kDataFork && id != kRealName) continue;
    const std::uint64_t offset = Big32(data + at + 4), length = Big32(data + at + 8);
    if (offset + length > size) {
      file.whole = false;
      continue;
    }
    std::string bytes(reinterpret_cast<const char*>(data + offset), static_cast<std::size_t>(length));
    if (id == kDataFork) file.data = std::move(bytes);
    else file.name = ToUtf8(bytes, "MACINTOSH");
  }
  if (!file.whole) file.data.clear();
  files.push_back(std::move(file));
  return TnefResult::kFiles;
}
