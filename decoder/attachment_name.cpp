// The attachment name a part's header block gives, as a file name this
// program can write safely: in the 8.3 form, or whole with Long Names.
#include "decoder/decode_parts.h"
#include "core/helpers.h"

namespace {

// The longest file name this platform's file systems take.
constexpr std::size_t kLongNameBytes = 255;

bool OnlyDots(const std::string& s) { return s.find_first_not_of('.') == std::string::npos; }

// A name that is empty or dots only names a directory, not a file; a name
// that begins with '.' would be hidden, or a file such as .profile or .git
// that steers another program, so its first dot becomes '-', as browsers do
// with downloads.
std::string Finished(std::string name) {
  if (OnlyDots(name)) return "";
  if (name[0] == '.') name[0] = '-';
  return name;
}

}  // namespace

std::string SafeName(const std::string& name) {
  bool utf8 = IsUtf8(name);
  std::string out;
  for (std::size_t i = 0; i < name.size();) {
    std::size_t end = CharEnd(name, i, utf8);
    auto c = static_cast<unsigned char>(name[i]);
    // C1 controls: U+0080-U+009F in UTF-8 (C2 80-9F), or the bare bytes in
    // a name that is not UTF-8. Terminals act on both.
    bool c1 = utf8 ? (c == 0xC2 && end == i + 2 && static_cast<unsigned char>(name[i + 1]) <= 0x9F)
                   : (c >= 0x80 && c <= 0x9F);
    // A separator or a drive would let the name steer the path; a control
    // character would reach terminals and dialogs.
    if (c1 || c < 32 || c == 127 || c == '/' || c == '\\' || c == ':') out += '-';
    else out.append(name, i, end - i);
    i = end;
  }
  return out;
}

std::string ShortName(const std::string& name) {
  bool utf8 = IsUtf8(name);
  std::string value = name;
  std::size_t i = 0;
  // Only the spaces among the first 9 characters become '-'.
  for (int k = 0; k < 9 && i < value.size(); ++k) {
    if (value[i] == ' ') value[i] = '-';
    i = CharEnd(value, i, utf8);
  }
  std::size_t dot = value.find('.');
  std::string base = FirstChars(value.substr(0, dot), 8);
  // The extension follows the first '.' of the value, even one past the
  // base's 8 characters.
  std::string ext = dot == std::string::npos ? "" : FirstChars(value.substr(dot + 1), 3);
  return Finished(base + "." + ext);
}

std::string LongName(const std::string& name) {
  std::string whole = Finished(name);
  if (whole.size() <= kLongNameBytes) return whole;
  std::size_t dot = whole.rfind('.');
  std::string ext = dot == std::string::npos || dot == 0 ? "" : whole.substr(dot);
  if (ext.size() >= kLongNameBytes / 2) ext.clear();  // an "extension" that long is part of the name
  return FirstBytes(whole.substr(0, whole.size() - ext.size()), kLongNameBytes - ext.size()) + ext;
}

std::string AttachmentName(const HeaderBlock& block) {
  // Content-Disposition's filename first, then Content-Type's name; then the
  // other of the two in either field, which some programs write.
  std::string name = FieldParameter(block.disposition, "filename");
  if (name.empty()) name = FieldParameter(block.contentType, "name");
  if (name.empty()) name = FieldParameter(block.disposition, "name");
  if (name.empty()) name = FieldParameter(block.contentType, "filename");
  if (name.empty()) return "";
  name = SafeName(name);
  return appState.longNames != 0 ? LongName(name) : ShortName(name);
}
