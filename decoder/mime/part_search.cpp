// Where the next part of the input is, and what names it. The lines are read
// in order from the part's start: a header block (header fields and their
// folded continuations) decides about its part; a line outside the blocks
// may begin a uuencode or yEnc block or a known signature. Whichever comes
// first is the part.
#include <cstring>

#include "decoder/mime/mime.h"
#include "decoder/names/names.h"
#include "platform/text_helpers.h"

namespace {

constexpr int kSignatureLines = 48;
// A field longer than this is not one a mail program wrote; the rest of it is
// dropped so that a hostile block costs no memory.
constexpr std::size_t kFieldLimit = 16384;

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

// The boundary parameter of a multipart's Content-Type, and whether it is
// there at all: `boundary=""` declares the empty boundary.
bool BoundaryOf(const std::string& contentType, std::string* boundary) {
  *boundary = FieldParameter(contentType, "boundary");
  if (!boundary->empty()) return true;
  std::string lower = contentType;
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  for (std::size_t at = lower.find("boundary"); at != std::string::npos; at = lower.find("boundary", at + 1)) {
    std::size_t i = lower.find_first_not_of(" \t", at + 8);
    if (i == std::string::npos || lower[i] != '=') continue;
    i = lower.find_first_not_of(" \t", i + 1);
    if (i != std::string::npos && lower.compare(i, 2, "\"\"") == 0) return true;
  }
  return false;
}

// The transfer encoding a part's body is read in: as declared, else 7bit
// (RFC 2045). Only blocks with a Content-Type or Content-Disposition reach
// here without the field, and a body of letters ("Salutations") is their
// text, not Base64; a text with no MIME field at all is searched line by
// line for the signatures of Base64 files instead.
std::string EncodingOf(const HeaderBlock& block) {
  std::string declared = FieldToken(block.transferEncoding);
  return declared.empty() ? "7bit" : declared;
}

// The name the block gives its part, as it stands.
std::string GivenName(const HeaderBlock& block) {
  std::string name = FieldParameter(block.disposition, "filename");
  return name.empty() ? FieldParameter(block.contentType, "name") : name;
}

enum Verdict { kScanOn, kWrite, kPassOver };

// A decimal parameter of up to 9 digits; 0 for none or another text.
std::uint32_t NumberParameter(const std::string& contentType, const char* attribute) {
  std::string text = FieldParameter(contentType, attribute);
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
  std::uint32_t value = 0;
  for (char c : text) value = value * 10 + static_cast<std::uint32_t>(c - '0');
  return value;
}

// A fragment of a split message (RFC 2046 5.2.2): gathered by the job,
// whatever its name. Its body is in 7bit, the one encoding the RFC allows,
// unless another is declared.
Verdict Fragment(const HeaderBlock& block, FoundPart& part) {
  part.form = BodyForm::kEncoded;
  std::string declared = FieldToken(block.transferEncoding);
  part.encoding = declared.empty() ? "7bit" : declared;
  part.type = "message/partial";
  part.fromBlock = true;
  part.partialId = FieldParameter(block.contentType, "id");
  part.partialNumber = NumberParameter(block.contentType, "number");
  part.partialTotal = NumberParameter(block.contentType, "total");
  return kWrite;
}

// What one header block means for the search. A block without any MIME
// field is a mail's own header without MIME structure: its lines are
// searched on as they are. A multipart holds parts and declares their
// boundary; a message holds a mail: both are searched into. A leaf part is
// written or passed over (SearchPart's rule); the reader is where the
// block's last line left it.
Verdict Judge(BodyReader& r, const HeaderBlock& block, FoundPart& part) {
  if (block.contentType.empty() && block.disposition.empty() && block.transferEncoding.empty()) return kScanOn;
  std::string type = FieldToken(block.contentType);
  if (type.rfind("multipart/", 0) == 0) {
    std::string boundary;
    if (BoundaryOf(block.contentType, &boundary)) DeclareBoundary(r.delimiters, boundary);
    return kScanOn;
  }
  if (type == "message/partial") return Fragment(block, part);
  if (type.rfind("message/", 0) == 0) return kScanOn;
  // The header of an AppleDouble pair (the Mac OS resource fork and Finder
  // data): nothing a file here can hold. Its data fork is the pair's other
  // part, written as any part.
  if (type == "application/applefile") return kPassOver;
  std::string encoding = EncodingOf(block);
  std::string name = AttachmentName(block);
  bool attachment = FieldToken(block.disposition) == "attachment";
  // With no type a part is text/plain.
  bool text = type.empty() || type == "text/plain" || type == "text/html";
  if (name.empty() && !attachment && (text || encoding != "base64")) return kPassOver;
  part.form = BodyForm::kEncoded;
  part.encoding = encoding;
  part.type = type;
  part.givenName = GivenName(block);
  part.fromBlock = true;
  part.name = name;
  return kWrite;
}

// The extension a nameless part is written with: its body's signature, else
// its declared type's in the media-types table, else ".bin". The reader is
// at the body's start, and stays there.
std::string NamelessExtension(BodyReader& r, MediaTypes& mediaTypes, FoundPart& part) {
  std::string extension;
  if (part.encoding == "base64") {
    part.detectedType = SniffAhead(r, extension);
    if (part.detectedType != 0) return extension;
  }
  std::string fromType = ExtensionFrom(MediaTypeExtension(mediaTypes, part.type));
  return fromType.empty() ? ".bin" : fromType;
}

// A uuencode or yEnc block begins at `line`: its name through the name
// rules, the reader behind that line. A name the rules leave empty ("..",
// blanks) makes the block a nameless part, named after the input.
bool BlockBegins(const std::string& line, FoundPart& part) {
  BodyForm form;
  std::string raw;
  YencBegin yenc;
  if (line.size() > 6 && line[0] == 'b') {
    UuBegin begin;
    if (!ParseUuBegin(line, begin)) return false;
    raw = begin.name;
    form = BodyForm::kUuBlock;
  } else if (line.size() > 8 && line[0] == '=') {
    if (!ParseYencBegin(line, yenc)) return false;
    raw = yenc.name;
    form = BodyForm::kYencBlock;
  } else if (line.size() > 8 && line[0] == '(') {
    if (!IsBinHexStart(line)) return false;
    form = BodyForm::kBinHexBlock;
  } else {
    return false;
  }
  part = FoundPart{};
  part.form = form;
  part.name = FileNameFrom(raw);
  if (part.name.empty()) part.extension = ".bin";
  part.givenName = raw;
  part.yencBegin = yenc;
  part.fromBlock = true;
  return true;
}

// Offers the line read from `at` to the signature search; on a match the
// reader is back at that line, the first of the body, and the extension and
// type are on `part`; otherwise it is behind the line.
bool Sniffed(BodyReader& r, PartSearch& search, const ReaderMark& at, FoundPart& part) {
  ReaderMark lineEnd = MarkPlace(r);
  ReturnTo(r, at);
  std::string extension;
  int kind = SniffAhead(r, extension);
  if (kind != 0) {
    part = FoundPart{};
    part.encoding = "base64";
    part.detectedType = kind;
    part.extension = extension;
    return true;
  }
  ++search.linesScanned;
  ReturnTo(r, lineEnd);
  return false;
}

// The input begins with the signature of an OLE compound file, the form of
// an Outlook .msg (and of Word and Excel documents, which the container
// tells apart). No mail begins so: its bytes are not text.
bool StartsCompoundFile(BodyReader& r) {
  static constexpr unsigned char kSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::span<const unsigned char> head = BodyBytes(r, sizeof kSignature);
  return head.size() >= sizeof kSignature && std::memcmp(head.data(), kSignature, sizeof kSignature) == 0;
}

// An input that is a bare TNEF stream (a winmail.dat saved under another
// name) is one container part, its bytes as they stand, named after the
// input. Asked at the input's start only: inside a mail such bytes are a
// body's.
bool BareTnefInput(BodyReader& r, FoundPart& part) {
  static constexpr unsigned char kTnefSignature[] = {0x78, 0x9F, 0x3E, 0x22};
  if (MarkPlace(r).at != 0) return false;
  std::span<const unsigned char> start = BodyBytes(r, sizeof kTnefSignature);
  if (start.size() < sizeof kTnefSignature || std::memcmp(start.data(), kTnefSignature, sizeof kTnefSignature) != 0)
    return false;
  part = FoundPart{};
  part.encoding = "binary";
  part.type = "application/vnd.ms-tnef";
  part.extension = ".dat";
  return true;
}

}  // namespace

PartFound SearchPart(BodyReader& r, PartSearch& search, MediaTypes& mediaTypes, FoundPart& part) {
  search.linesScanned = 0;
  if (MarkPlace(r).at == 0 && StartsCompoundFile(r)) {
    part = FoundPart{};
    part.form = BodyForm::kWholeInput;
    part.encoding = "binary";
    part.type = "application/vnd.ms-outlook";
    part.extension = ".msg";
    return kSniffedPart;
  }
  if (BareTnefInput(r, part)) return kSniffedPart;
  HeaderBlock block;
  ReaderMark blockStart{0};
  bool inBlock = false;
  std::string* field = nullptr;
  std::string line;
  for (;;) {
    ReaderMark at = MarkPlace(r);
    bool more = ReadInputLine(r, line);
    if (ReaderFailed(r)) return kNoPart;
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
      // The empty line that ends the block is not the body's.
      ReaderMark bodyStart = more && line.empty() ? MarkPlace(r) : at;
      search.linesScanned = 0;  // the signature window is each part's own
      r.lastLineEmpty = true;
      FoundPart judged;
      switch (Judge(r, block, judged)) {
        case kWrite:
          ReturnTo(r, bodyStart);
          judged.blockStart = blockStart;
          part = std::move(judged);
          if (!part.name.empty()) return kNamedPart;
          part.extension = NamelessExtension(r, mediaTypes, part);
          return kSniffedPart;
        case kPassOver:
          search.passingOver = true;
          ReturnTo(r, bodyStart);
          continue;
        case kScanOn:
          break;
      }
      if (more && line.empty()) continue;
    }
    if (!more) break;
    bool separator = IsSeparator(r, line);
    r.lastLineEmpty = line.empty();
    if (separator) {
      ForgetBoundaries(r.delimiters);
      search.passingOver = false;
      search.linesScanned = 0;
    } else if (IsDelimiter(r.delimiters, line)) {
      CloseMultiparts(r.delimiters, line);
      search.passingOver = false;
      search.linesScanned = 0;
      continue;
    }
    if (BlockBegins(line, part)) return part.name.empty() ? kSniffedPart : kNamedPart;
    if (search.passingOver) continue;
    if (IsHeaderField(line)) {
      block = HeaderBlock();
      blockStart = at;
      inBlock = true;
      field = FieldOf(block, line);
      continue;
    }
    if (search.linesScanned < kSignatureLines && Sniffed(r, search, at, part)) return kSniffedPart;
  }
  return kNoPart;
}
