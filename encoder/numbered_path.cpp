// The numbered name of an encoded file whose name is taken, in a run that
// replaces no existing file.
#include "encoder/encode_parts.h"

#include "platform/files.h"
#include "platform/text_helpers.h"

namespace {

constexpr std::size_t kNameMax = 255;

// At most `bytes` bytes of `s`, never half of a UTF-8 character.
std::string FirstBytesOf(const std::string& s, std::size_t bytes) {
  std::size_t end = 0;
  while (end < s.size()) {
    std::size_t length = platform::Utf8Length(s, end);
    std::size_t next = end + (length == 0 ? 1 : length);
    if (next > bytes) break;
    end = next;
  }
  return s.substr(0, end);
}

}  // namespace

std::string NumberedOutputPath(const std::string& path, std::uint64_t n) {
  std::string dir = platform::DirectoryPart(path);
  std::string name = path.substr(dir.size());
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) dot = name.size();
  std::string ext = name.substr(dot);
  std::string suffix = " (" + std::to_string(n) + ")";
  std::size_t room = kNameMax > suffix.size() + ext.size() ? kNameMax - suffix.size() - ext.size() : 0;
  return dir + FirstBytesOf(name.substr(0, dot), room) + suffix + ext;
}
