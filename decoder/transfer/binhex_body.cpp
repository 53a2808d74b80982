// A BinHex file read from a body line by line: a block in a text (behind its
// start line), or a part of type application/mac-binhex40 in its transfer
// encoding (7bit as mail programs send it, or Base64 around the text). Its
// data fork goes into the sink as it is decoded; its name, which the header
// gives, is read ahead before the part's output is named.
#include <array>

#include "core/helpers.h"
#include "decoder/names/names.h"
#include "decoder/transfer/binhex.h"
#include "decoder/transfer/transfer.h"

namespace {

// A line of BinHex text is 64 characters; a longer one is taken whole up
// to this, and a text of one line cut here fails its CRC.
constexpr std::size_t kBinHexLineLimit = std::size_t{1} << 20;
// A block's text opens on one of the lines behind its start line (an empty
// line between them, as RFC 1741 writes it); a start line in prose is not
// followed so, and the search goes on behind it.
constexpr int kOpeningLines = 16;
// The header lies within the text's first lines: a look ahead of the name
// reads no further than this.
constexpr int kNameLines = 64;

// The Base64 alphabet's values; the marks above 63 say what else a byte is.
constexpr unsigned char kB64Pad = 0x40;      // '=': the Base64 text ends
constexpr unsigned char kB64Other = 0x80;    // a line end or any other byte: dropped
constexpr std::array<unsigned char, 256> MakeBase64Values() {
  std::array<unsigned char, 256> t{};
  for (unsigned char& v : t) v = kB64Other;
  const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (unsigned i = 0; i < 64; ++i) t[static_cast<unsigned char>(alphabet[i])] = static_cast<unsigned char>(i);
  t['='] = kB64Pad;
  return t;
}
constexpr std::array<unsigned char, 256> kBase64Values = MakeBase64Values();

// The text of one file as its body's lines bring it: as they stand, or
// out of the Base64 around it, whose bits run on from line to line.
struct BinHexLines {
  BinHexDecoder d;
  bool base64 = false;
  std::uint32_t bits = 0;
  int count = 0;
  bool padded = false;
  std::string text;  // a Base64 line's decoded characters
};

void FeedLine(BinHexLines& s, const std::string& line, Sink& out) {
  static const unsigned char kLineEnd = '\n';
  if (!s.base64) {
    BinHexText(s.d, reinterpret_cast<const unsigned char*>(line.data()), line.size(), out);
    BinHexText(s.d, &kLineEnd, 1, out);
    return;
  }
  s.text.resize(line.size());
  std::size_t o = 0;
  for (std::size_t i = 0; i < line.size() && !s.padded; ++i) {
    unsigned v = kBase64Values[static_cast<unsigned char>(line[i])];
    if (v == kB64Pad) s.padded = true;
    if (v > 63) continue;
    s.bits = s.bits << 6 | v;
    s.count += 6;
    if (s.count >= 8) {
      s.count -= 8;
      s.text[o++] = static_cast<char>(s.bits >> s.count);
      s.bits &= (1u << s.count) - 1;
    }
  }
  BinHexText(s.d, reinterpret_cast<const unsigned char*>(s.text.data()), o, out);
}

void StartLines(BinHexLines& s, const FoundPart& part) {
  s.base64 = part.form == BodyForm::kEncoded && part.encoding == "base64";
}

}  // namespace

bool BinHexNameAhead(BodyReader& in, const FoundPart& part, std::string& name) {
  ReaderMark start = MarkPlace(in);
  const bool lastLineEmpty = in.lastLineEmpty;
  BinHexLines s;
  StartLines(s, part);
  s.d.stopAtHeader = true;
  Sink nothing = NothingSink();
  std::string line;
  for (int n = 0; n < kNameLines && !BinHexHeaderRead(s.d) && s.d.stage != BinHexStage::kBad && !s.d.closed; ++n) {
    if (!ReadInputLine(in, line, kBinHexLineLimit) || ReaderFailed(in) || EndsBody(in, line)) break;
    in.lastLineEmpty = line.empty();
    FeedLine(s, line, nothing);
  }
  ReturnTo(in, start);
  in.lastLineEmpty = lastLineEmpty;
  if (!BinHexHeaderRead(s.d)) return false;
  name = ToUtf8(s.d.header.name, "MACINTOSH");
  return true;
}

BodyOutcome DecodeBinHexBody(const BodyParams& params, BodyReader& in, Sink& out) {
  appState.pumpCounter = 0;
  const bool block = params.part->form == BodyForm::kBinHexBlock;
  BinHexLines s;
  StartLines(s, *params.part);
  std::string line;
  int lines = 0;
  for (;;) {
    if (!NextBodyLine(in, line, kBinHexLineLimit)) {
      if (s.d.stage == BinHexStage::kBeforeText) return block ? BodyOutcome::kNoData : BodyOutcome::kCut;
      return s.d.stage == BinHexStage::kDone ? BodyOutcome::kWhole : BodyOutcome::kCut;
    }
    FeedLine(s, line, out);
    ++lines;
    if (s.d.stage == BinHexStage::kBad) return BodyOutcome::kBadCheck;
    if (s.d.stage == BinHexStage::kBeforeText && block && lines >= kOpeningLines) {
      GiveBackLine(in);
      EndBody(in, BodyEnd::kEndLine);
      return BodyOutcome::kNoData;
    }
    if (s.d.closed) break;
    // Both forks read: the closing ':' stands on this line or begins the
    // next, behind the last group's padding.
    if (s.d.stage == BinHexStage::kDone) {
      if (!NextBodyLine(in, line, kBinHexLineLimit)) return BodyOutcome::kWhole;
      if (line.empty() || line[0] != ':') GiveBackLine(in);
      break;
    }
  }
  if (s.d.stage != BinHexStage::kDone) return BodyOutcome::kCut;
  EndBody(in, BodyEnd::kOwnEnd);
  // The rest of a part's body is not the file's; a block in a text ends at
  // its closing ':', and the search goes on behind it.
  if (!block)
    while (NextBodyLine(in, line)) {
    }
  return BodyOutcome::kWhole;
}
