// The header lines that make the encoded file a MIME attachment.
#include "encoder/encode_parts.h"

namespace {

// The file name as both header lines carry it: A to Z folded to a to z, and
// quoted as a MIME quoted string, so a '"' or '\' in the name cannot end the
// parameter early. A control character (bytes 0-31 and DEL) becomes '-': a
// line end would start a header line of its own and end the header block
// early, and no mail program shows the others in a name. The name is never
// cut: a cut name would be another file's.
std::string QuotedName(const char* fileName) {
  std::string quoted = "\"";
  for (const char* p = fileName; *p != 0; ++p) {
    char c = *p;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '-';
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

}  // namespace

std::string MimeHeaderLines(const char* fileName, const char* ext) {
  std::string name = QuotedName(fileName);
  std::string lines = "Mime-Version: 1.0\n";
  lines += "Content-Type: ";
  lines += ContentTypeFor(ext);
  lines += "; name=" + name + "\n";
  lines += "Content-Transfer-Encoding: Base64\n";
  lines += "Content-Disposition: attachment; filename=" + name + "\n";
  lines += "\n";
  return lines;
}
