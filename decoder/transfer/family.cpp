// The one table of body decoders: a found part's form and transfer encoding
// name its decoder; its media type or name, the container it holds.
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

// What declares a container: a media type, or a name in any letter case
// (Outlook's attachment of a TNEF stream is often application/octet-stream).
struct ContainerRow {
  bool byName;
  const char* text;
  Container container;
};

constexpr ContainerRow kContainers[] = {
    {false, "application/ms-tnef", Container::kTnef},
    {false, "application/vnd.ms-tnef", Container::kTnef},
    {false, "message/partial", Container::kFragment},
    {true, "winmail.dat", Container::kTnef},
    {true, "win.dat", Container::kTnef},
};

Container ContainerOf(const FoundPart& part) {
  for (const ContainerRow& row : kContainers)
    if (row.byName ? platform::EqualIgnoringCase(part.givenName, row.text) : part.type == row.text)
      return row.container;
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
