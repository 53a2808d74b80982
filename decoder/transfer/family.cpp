// The one table of body decoders: a found part's form and transfer encoding
// name its decoder; its media type or name, the container it holds.
#include <cstring>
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
    {"x-gzip64", DecodeGzip64Body, true},
    {"x-uuencode", DecodeUuBody, false},
    {"uuencode", DecodeUuBody, false},
    {"x-uue", DecodeUuBody, false},
};
constexpr EncodingRow kPlain = {"", DecodePlainBody, true};

// What declares a container: a media type, a name, or a name's extension,
// in any letter case (Outlook's attachment of a TNEF stream is often
// application/octet-stream).
enum class By { kType, kName, kExtension };
struct ContainerRow {
  By by;
  const char* text;
  Container container;
};

constexpr ContainerRow kContainers[] = {
    {By::kType, "application/ms-tnef", Container::kTnef},
    {By::kType, "application/vnd.ms-tnef", Container::kTnef},
    {By::kType, "message/partial", Container::kFragment},
    {By::kName, "winmail.dat", Container::kTnef},
    {By::kName, "win.dat", Container::kTnef},
    {By::kType, "application/vnd.ms-outlook", Container::kMsg},
    {By::kExtension, ".msg", Container::kMsg},
    {By::kType, "application/applesingle", Container::kAppleSingle},
    {By::kType, "application/pkcs7-mime", Container::kSignedMail},
    {By::kType, "application/x-pkcs7-mime", Container::kSignedMail},
    {By::kExtension, ".p7m", Container::kSignedMail},
};

bool Matches(const ContainerRow& row, const FoundPart& part) {
  const std::string& name = part.givenName;
  const std::size_t n = std::strlen(row.text);
  switch (row.by) {
    case By::kType:
      return part.type == row.text;
    case By::kName:
      return platform::EqualIgnoringCase(name, row.text);
    case By::kExtension:
      return name.size() > n && platform::EqualIgnoringCase(std::string_view(name).substr(name.size() - n), row.text);
  }
  return false;
}

// A BinHex file by its part: its media type (the registered one, and the
// x- form older programs wrote), or a name ending in ".hqx".
bool IsBinHexPart(const FoundPart& part) {
  if (part.type == "application/mac-binhex40" || part.type == "application/x-mac-binhex40") return true;
  const std::string& name = part.givenName;
  return name.size() > 4 && platform::EqualIgnoringCase(std::string_view(name).substr(name.size() - 4), ".hqx");
}

Container ContainerOf(const FoundPart& part) {
  for (const ContainerRow& row : kContainers)
    if (Matches(row, part)) return row.container;
  return Container::kNone;
}

}  // namespace

DecoderChoice DecoderFor(const FoundPart& part) {
  if (part.form == BodyForm::kUuBlock) return {DecodeUuBody, Container::kNone};
  if (part.form == BodyForm::kYencBlock) return {DecodeYencBody, Container::kNone};
  if (part.form == BodyForm::kWholeInput) return {DecodeWholeInput, Container::kMsg};
  if (part.form == BodyForm::kBinHexBlock || IsBinHexPart(part))
    return {DecodeBinHexBody, Container::kNone, BinHexNameAhead};
  const EncodingRow* row = &kPlain;
  for (const EncodingRow& r : kEncodings)
    if (part.encoding == r.encoding) row = &r;
  return {row->decode, row->container ? ContainerOf(part) : Container::kNone};
}
