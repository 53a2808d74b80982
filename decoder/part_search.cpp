// Where the next part of the input is, and what names it. The lines are read
// in order from the part's start: a header block (header fields and their
// folded continuations) decides about its part; a line outside the blocks
// may begin a uuencode or yEnc block or a known signature. Whichever comes
// first is the part.
#include <cstring>

#include "decoder/decode_parts.h"
#include "decoder/decoder.h"
#include "decoder/uuencode.h"
#include "decoder/yenc.h"
#include "core/helpers.h"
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

bool IsBase64Character(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
         c == '=';
}

// A body without a Content-Transfer-Encoding field is Base64 when it is
// nothing but lines of the Base64 alphabet (blanks at their ends aside) up
// to the line that ends it: hand-made files send Base64 so. Outside a
// multipart nothing but the end of the input ends the body, and hand-made
// files put text behind their Base64: there the lines up to the first that
// is empty or not of the alphabet decide. Read ahead from `bodyStart`; the
// input is back there after.
bool LooksBase64(std::int64_t bodyStart) {
  Stream* in = appState.decodeIn;
  const bool inMultipart = !decodeJob.boundaries.empty() || decodeJob.boundariesLost;
  std::string line;
  bool any = false, base64 = true;
  WORD lastLineEmpty = decodeJob.lastLineEmpty;
  decodeJob.lastLineEmpty = 1;
  while (base64 && ReadHeaderLine(line)) {
    if (EndsBody(line)) break;
    decodeJob.lastLineEmpty = line.empty();
    std::size_t end = line.find_last_not_of(" \t");
    if (end == std::string::npos) {
      if (!inMultipart && any) break;
      continue;
    }
    bool alphabet = true;
    for (std::size_t i = 0; i <= end && alphabet; ++i) alphabet = IsBase64Character(static_cast<unsigned char>(line[i]));
    if (!alphabet && !inMultipart && any) break;
    base64 = alphabet;
    any = true;
  }
  decodeJob.lastLineEmpty = lastLineEmpty;
  platform::StreamSeek(in, bodyStart);
  return any && base64;
}

PartBody BodyOf(const std::string& encoding, std::int64_t bodyStart) {
  if (encoding == "base64") return kBodyBase64;
  if (encoding == "quoted-printable") return kBodyQuotedPrintable;
  if (encoding == "x-uuencode" || encoding == "uuencode" || encoding == "x-uue") return kBodyUuencode;
  // 7bit, 8bit, binary, and an encoding no program defines: the bytes as
  // they stand, as Python gives them. No field: 7bit, or Base64 by its body.
  if (!encoding.empty()) return kBodyPlain;
  return LooksBase64(bodyStart) ? kBodyBase64 : kBodyPlain;
}

bool IsTnef(const std::string& type, const HeaderBlock& block) {
  if (type == "application/ms-tnef" || type == "application/vnd.ms-tnef") return true;
  std::string name = FieldParameter(block.disposition, "filename");
  if (name.empty()) name = FieldParameter(block.contentType, "name");
  return platform::EqualIgnoringCase(name, "winmail.dat") || platform::EqualIgnoringCase(name, "win.dat");
}

enum Verdict { kScanOn, kWrite, kPassOver };

// What one header block that ended at `bodyStart` means for the search. A
// block without any MIME field is a mail's own header without MIME
// structure: its lines are searched on as they are. A multipart holds parts
// and declares their boundary; a message holds a mail: both are searched
// into. A leaf part is written or passed over (SearchPart's rule).
Verdict Judge(const HeaderBlock& block, std::int64_t bodyStart, std::string* name) {
  if (block.contentType.empty() && block.disposition.empty() && block.transferEncoding.empty()) return kScanOn;
  std::string type = FieldToken(block.contentType);
  if (type.rfind("multipart/", 0) == 0) {
    std::string boundary;
    if (BoundaryOf(block.contentType, &boundary)) DeclareBoundary(boundary);
    return kScanOn;
  }
  if (type.rfind("message/", 0) == 0) return kScanOn;
  PartBody body = BodyOf(FieldToken(block.transferEncoding), bodyStart);
  *name = AttachmentName(block);
  bool attachment = FieldToken(block.disposition) == "attachment";
  // With no type a part is text/plain.
  bool text = type.empty() || type == "text/plain" || type == "text/html";
  if (name->empty() && !attachment && (text || body != kBodyBase64)) return kPassOver;
  decodeJob.partBody = static_cast<WORD>(body);
  decodeJob.partType = type;
  decodeJob.partTnef = IsTnef(type, block) ? 1 : 0;
  return kWrite;
}

// The extension a nameless part is written with: its body's signature, else
// its declared type's in the media-types file, else ".bin". The input is
// back at the body's start.
std::string NamelessExtension(std::int64_t bodyStart) {
  Stream* in = appState.decodeIn;
  std::string extension;
  if (decodeJob.partBody == kBodyBase64) {
    SniffFileType(extension);
    platform::StreamSeek(in, bodyStart);
    if (decodeJob.detectedType != 0) return extension;
  }
  std::string fromType = MediaTypeExtension(decodeJob.mediaTypes, decodeJob.partType);
  return fromType.empty() ? ".bin" : "." + fromType;
}

// A uuencode or yEnc block begins at `line`: its name on `name`, the input
// behind that line.
bool BlockBegins(const std::string& line, std::string* name) {
  PartBody body;
  std::string raw;
  YencBegin yenc;
  if (line.size() > 6 && line[0] == 'b') {
    UuBegin begin;
    if (!ParseUuBegin(line, begin)) return false;
    raw = begin.name;
    body = kBodyUuBlock;
  } else if (line.size() > 8 && line[0] == '=') {
    if (!ParseYencBegin(line, yenc)) return false;
    raw = yenc.name;
    body = kBodyYencBlock;
  } else {
    return false;
  }
  std::string safe = BlockName(raw);
  if (safe.empty()) return false;
  *name = safe;
  decodeJob.yencBegin = yenc;
  decodeJob.partBody = static_cast<WORD>(body);
  decodeJob.partTnef = 0;
  decodeJob.partType.clear();
  return true;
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
  decodeJob.partBody = kBodyBase64;
  decodeJob.partTnef = 0;
  decodeJob.partType.clear();
  HeaderBlock block;
  bool inBlock = false;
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
      // The empty line that ends the block is not the body's.
      std::int64_t bodyStart = more && line.empty() ? platform::StreamTell(in) : at;
      decodeJob.linesScanned = 0;  // the signature window is each part's own
      decodeJob.lastLineEmpty = 1;
      std::string partName;
      switch (Judge(block, bodyStart, &partName)) {
        case kWrite:
          platform::StreamSeek(in, bodyStart);
          decodeJob.nameFound = 1;
          if (!partName.empty()) {
            *name = partName;
            return kNamedPart;
          }
          *extension = NamelessExtension(bodyStart);
          return kSniffedPart;
        case kPassOver:
          decodeJob.passingOver = 1;
          platform::StreamSeek(in, bodyStart);
          continue;
        case kScanOn:
          break;
      }
      if (more && line.empty()) continue;
    }
    if (!more) break;
    bool separator = IsSeparator(line);
    decodeJob.lastLineEmpty = line.empty();
    if (separator) {
      ForgetBoundaries();
      decodeJob.passingOver = 0;
      decodeJob.linesScanned = 0;
    } else if (IsDelimiter(line)) {
      CloseMultiparts(line);
      decodeJob.passingOver = 0;
      decodeJob.linesScanned = 0;
      continue;
    }
    if (BlockBegins(line, name)) {
      decodeJob.nameFound = 1;
      return kNamedPart;
    }
    if (decodeJob.passingOver) continue;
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
