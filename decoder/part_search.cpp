// Where the next part of the input is, and what names it. The lines are read
// in order from the part's start: a header block (header fields and their
// folded continuations) may name a part; a line outside the blocks may
// begin with a known signature. Whichever comes first is the part.
#include <cstring>

#include "decoder/decode_parts.h"
#include "decoder/decoder.h"
#include "core/helpers.h"
#include "platform/text_helpers.h"

namespace {

constexpr int kSignatureLines = 48;
// A field longer than this is not one a mail program wrote; the rest of it is
// dropped so that a hostile block costs no memory.
constexpr std::size_t kFieldLimit = 16384;

enum Verdict { kScanOn, kNamesPart, kNotBase64 };

// A boundary has at most 70 characters; longer values and more than a mail
// of ten thousand nested parts would declare are not kept, so a hostile mail
// costs no memory.
constexpr std::size_t kBoundaryLength = 70;
constexpr std::size_t kBoundariesKept = 10000;

bool IsMboxSeparator(const std::string& line) { return line.rfind("From ", 0) == 0; }

bool FieldIs(const std::string& line, std::size_t colon, const char* field) {
  return colon == std::strlen(field) && platform::EqualIgnoringCase(std::string_view(line).substr(0, colon), field);
}

// The field of `block` that a field line starts, or null for a field that
// does not matter here. The first of a repeated field counts.
std::string* FieldOf(HeaderBlock& block, const std::string& line) {
  std::size_t colon = line.find(':');
  std::string* field = nullptr;
  if (FieldIs(line, colon, "content-type")) field = &block.contentType;
  else if (FieldIs(line, colon, "content-disposition")) field = &block.disposition;
  else if (FieldIs(line, colon, "content-transfer-encoding")) field = &block.transferEncoding;
  if (field == nullptr || !field->empty()) return nullptr;
  field->assign(line, colon + 1, kFieldLimit);
  if (field->empty()) field->push_back(' ');  // present, if empty
  return field;
}

void Continue(std::string* field, const std::string& line) {
  // Unfolding removes the line end only; the blank that folded it stays.
  if (field != nullptr && field->size() < kFieldLimit) field->append(line, 0, kFieldLimit - field->size());
}

bool IsComposite(const std::string& contentType) {
  std::string type = FieldToken(contentType);
  return type.rfind("multipart/", 0) == 0 || type.rfind("message/", 0) == 0;
}

// What one header block means for the search. Only a Base64 part is decoded:
// a block that declares another transfer encoding gives no name, and its
// body is passed over. A block without that field counts as Base64, as
// hand-made files do, except for a text part: its body is prose (Gmail sends
// plain text so), whose lines would otherwise be taken for signatures. A
// multipart or message body is never Base64 of its own: it holds parts, and
// the search goes on into them.
Verdict Judge(const HeaderBlock& block, std::string* name) {
  std::string encoding = FieldToken(block.transferEncoding);
  std::string type = FieldToken(block.contentType);
  if (encoding.empty() && type.rfind("text/", 0) == 0) encoding = "7bit";
  if (type.rfind("multipart/", 0) == 0) {
    std::string boundary = FieldParameter(block.contentType, "boundary");
    if (!boundary.empty() && boundary.size() <= kBoundaryLength && decodeJob.boundaries.size() < kBoundariesKept)
      decodeJob.boundaries.insert(boundary);
  }
  if (!encoding.empty() && encoding != "base64") return IsComposite(block.contentType) ? kScanOn : kNotBase64;
  if (encoding.empty() && IsComposite(block.contentType)) return kScanOn;
  *name = AttachmentName(block);
  return name->empty() ? kScanOn : kNamesPart;
}

// A boundary line or an mbox separator ends a body that is passed over. A
// text's own lines may begin with "--" ("-----Original Message-----"), so
// only a declared boundary counts; before any is declared, any "--" and a
// character that can begin a boundary (not a blank) does.
bool EndsSkippedBody(const std::string& line) {
  if (IsMboxSeparator(line)) return true;
  if (line.size() <= 2 || line[0] != '-' || line[1] != '-') return false;
  if (decodeJob.boundaries.empty()) return line[2] != ' ' && line[2] != '\t';
  std::string boundary = line.substr(2, line.find_last_not_of(" \t") - 1);
  if (decodeJob.boundaries.count(boundary) != 0) return true;
  return boundary.size() > 2 && boundary.compare(boundary.size() - 2, 2, "--") == 0 &&
         decodeJob.boundaries.count(boundary.substr(0, boundary.size() - 2)) != 0;
}

// Offers the line at `at` to the signature search; on a match the input is
// back at that line, the first of the body, and the extension is on
// `extension`.
bool Sniffed(std::int64_t at, std::int64_t lineEnd, std::string* extension) {
  Stream* in = appState.decodeIn;
  platform::StreamSeek(in, at);
  SniffFileType(*extension);
  if (decodeJob.detectedType != 0) {
    platform::StreamSeek(in, at);
    return true;
  }
  platform::StreamSeek(in, lineEnd);
  return false;
}

}  // namespace

PartFound SearchPart(std::string* name, std::string* extension) {
  decodeJob.nameFound = 0;
  if (decodeJob.nameSearchDone) return kNoPart;
  Stream* in = appState.decodeIn;
  decodeJob.linesScanned = 0;
  HeaderBlock block;
  bool inBlock = false;
  bool skipping = false;
  std::string* field = nullptr;
  std::string line;
  for (;;) {
    std::int64_t at = platform::StreamTell(in);
    bool more = ReadHeaderLine(line);
    if (platform::StreamFailed(in)) return kNoPart;
    if (inBlock) {
      if (more && IsContinuation(line)) {
        Continue(field, line);
        continue;
      }
      if (more && IsHeaderField(line)) {
        field = FieldOf(block, line);
        continue;
      }
      inBlock = false;
      switch (Judge(block, name)) {
        case kNamesPart:
          decodeJob.nameFound = 1;
          platform::StreamSeek(in, at);
          SkipHeaderLines();
          return kNamedPart;
        case kNotBase64:
          skipping = true;
          break;
        case kScanOn:
          break;
      }
      if (more && line.empty()) continue;  // the empty line that ends the block
    }
    if (!more) break;
    if (skipping) {
      if (!EndsSkippedBody(line)) continue;
      skipping = false;
    }
    if (IsMboxSeparator(line)) decodeJob.boundaries.clear();
    if (IsHeaderField(line)) {
      block = HeaderBlock();
      inBlock = true;
      field = FieldOf(block, line);
      continue;
    }
    if (decodeJob.linesScanned < kSignatureLines && Sniffed(at, platform::StreamTell(in), extension))
      return kSniffedPart;
  }
  // Later parts of this input would only read the same lines again.
  decodeJob.nameSearchDone = 1;
  return kNoPart;
}
