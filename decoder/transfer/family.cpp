// The one table of body decoders: a found part's form and transfer encoding
// name its decoder; its media type or name, the container it holds.
#include <string>

#include "decoder/transfer/transfer.h"
#include "platform/text_helpers.h"

namespace {

struct EncodingRow {
  const char* encoding;
  BodyDecoder decode;
  // A container's bytes may come in this encoding. A uuencoded winmail.dat
  // is written as the file its begin line names.
  bool container;
};

// Every other encoding (7bit, 8bit, binary, and one no program defines) is
// the bytes as they stand, as Python gives them.
constexpr EncodingRow kEncodings[] = {
    {"base64", DecodeBase64Body, true},
    {"quoted-printable", DecodeQuotedPrintableBody, true},
    {"x-uuencode", DecodeUuBody, false},
    {"uuencode", DecodeUuBody, false},
    {"x-uue", DecodeUuBody, false},
};
constexpr EncodingRow kPlain = {"", DecodePlainBody, true};

// What declares a container: a media type, or a name or its extension in
// any letter case (Outlook's attachment of a TNEF stream is often
// application/octet-stream, and so is a forwarded smime.p7m).
enum class DeclaredBy { kType, kName, kExtension };

struct ContainerRow {
  DeclaredBy by;
  const char* text;
  Container container;
};

constexpr ContainerRow kContainers[] = {
    {DeclaredBy::kType, "application/ms-tnef", Container::kTnef},
    {DeclaredBy::kType, "application/vnd.ms-tnef", Container::kTnef},
    {DeclaredBy::kName, "winmail.dat", Container::kTnef},
    {DeclaredBy::kName, "win.dat", Container::kTnef},
    {DeclaredBy::kType, "application/pkcs7-mime", Container::kSignedMail},
    {DeclaredBy::kType, "application/x-pkcs7-mime", Container::kSignedMail},
    {DeclaredBy::kExtension, ".p7m", Container::kSignedMail},
};

bool Declares(const ContainerRow& row, const FoundPart& part) {
  const std::string& name = part.givenName;
  std::size_t n = std::char_traits<char>::length(row.text);
  switch (row.by) {
    case DeclaredBy::kType:
      return part.type == row.text;
    case DeclaredBy::kName:
      return platform::EqualIgnoringCase(name, row.text);
    case DeclaredBy::kExtension:
      return name.size() > n && platform::EqualIgnoringCase(name.substr(name.size() - n), row.text);
  }
  return false;
}

Container ContainerOf(const FoundPart& part) {
  for (const ContainerRow& row : kContainers)
    if (Declares(row, part)) return row.container;
  return Container::kNone;
}

}  // namespace

DecoderChoice DecoderFor(const FoundPart& part) {
  if (part.form == BodyForm::kUuBlock) return {DecodeUuBody, Container::kNone};
  if (part.form == BodyForm::kYencBlock) return {DecodeYencBody, Container::kNone};
  const EncodingRow* row = &kPlain;
  for (const EncodingRow& r : kEncodings)
    if (part.encoding == r.encoding) row = &r;
  return {row->decode, row->container ? ContainerOf(part) : Container::kNone};
}
