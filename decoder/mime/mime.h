// The MIME structure of an input: header blocks and their parameters, the
// delimiters of the multiparts in force, the body reader that alone knows
// where a body ends, and the part search that finds the next part to write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/appstate.h"
#include "decoder/mime/block_lines.h"
#include "decoder/names/media_types.h"
#include "decoder/names/sniff.h"

// ---- Header blocks (header_block.cpp, mime_params.cpp, attachment_name.cpp) ----

// The fields of one header block that decide about its part, unfolded: the
// text after the field's ':', empty when the block has no such field.
struct HeaderBlock {
  std::string contentType;
  std::string disposition;
  std::string transferEncoding;
};

// A header field line: a name of printable characters, then ':'.
bool IsHeaderField(const std::string& line);
// A folded continuation of the field before: it begins with a blank.
bool IsContinuation(const std::string& line);
// The value of the parameter `attribute` (in small letters) of a field value,
// as UTF-8: its RFC 2231 forms first, then the plain form with its RFC 2047
// encoded words decoded. Empty when the field has none.
std::string FieldParameter(const std::string& fieldValue, const char* attribute);
// The field value's first word in small letters: a media type, an encoding.
std::string FieldToken(const std::string& fieldValue);
// The name the block gives its part, decoded and through the name rules;
// empty when it gives none.
std::string AttachmentName(const HeaderBlock& block);

// ---- The delimiters in force (delimiters.cpp) ----

// The boundaries of the multiparts open at this point of the mail, innermost
// last: a delimiter of any of them ends a body, and a closing delimiter
// closes its multipart and those inside it. So the count is the depth of
// nesting.
struct Delimiters {
  std::vector<std::string> boundaries;
  // How many of the open multiparts have each boundary: a line is asked of
  // this, not of every open multipart.
  std::unordered_map<std::string, std::uint32_t> open;
  // A multipart nested deeper than the boundaries kept: its delimiters are
  // not known, so any line that may be one ends a body that is passed over
  // and the parts behind it are still found by their header blocks.
  bool lost = false;
};

// A multipart declares `boundary` (empty is a boundary too): its delimiters
// end bodies until its closing delimiter.
void DeclareBoundary(Delimiters& d, const std::string& boundary);
// An mbox separator: the next mail declares its own boundaries.
void ForgetBoundaries(Delimiters& d);
// Some multipart is open (or one too deep to keep).
bool InMultipart(const Delimiters& d);
// `line` is "--" and a boundary in force, blanks behind it aside: a
// delimiter. A closing one ("--" behind the boundary) closes that multipart
// and those opened inside it.
bool IsDelimiter(const Delimiters& d, const std::string& line);
void CloseMultiparts(Delimiters& d, const std::string& line);

// ---- The body reader (body_reader.cpp, body_text.cpp) ----

// How the body read last ended.
enum class BodyEnd {
  kOpen,       // not ended: its decoder stopped at a line that is not its own
  kOwnEnd,     // at its format's own end (the pad, "end", =yend), read
  kEndLine,    // at a line that ends a body (a delimiter or separator), left unread
  kInputEnd,   // at the end of the input
};

// One input as the decoder reads it: its lines, and the end tests of its
// bodies (the delimiters of the boundaries in force, the mbox separator
// rule, the input's end). It alone reads the input and moves its read
// position; the search and the body decoders ask it.
struct BodyReader {
  Stream* in = nullptr;
  bool mbox = false;            // the input's first line is a "From " line
  bool lastLineEmpty = true;    // the line before the read position is empty (or none is)
  Delimiters delimiters;
  BodyEnd end = BodyEnd::kOpen;
  // Where the last line NextBodyLine gave began, and whether the line
  // before it was empty: a decoder may give that line back.
  std::int64_t lineStart = 0;
  bool lineStartEmpty = true;
};

// The reader of `in`, at its start: an mbox when its first line is a
// "From " line (only there does such a line separate mails). Null: no input.
void StartBodyReader(BodyReader& r, Stream* in);
// A read of the input failed: what was read is not the input's.
bool ReaderFailed(const BodyReader& r);

// One line, whole (its first `limit` bytes kept), without its line end (CR
// LF, LF or a lone CR). False at the end of the input. No end test: the
// search reads across bodies.
inline constexpr std::size_t kHeaderLineLimit = 4096;
bool ReadInputLine(BodyReader& r, std::string& line, std::size_t limit = kHeaderLineLimit);
// One line as the sniffer reads it (at most 79 bytes, ReadLine's rule).
bool ReadShortLine(BodyReader& r, char* line);
// The reader's place in the input, and the way back to it, for a look
// ahead: the read position only (what the lines read meanwhile told of the
// last line's emptiness is the caller's to keep or undo).
struct ReaderMark {
  std::int64_t at;
};
ReaderMark MarkPlace(const BodyReader& r);
void ReturnTo(BodyReader& r, const ReaderMark& mark);

// `line` is an mbox "From " line as mbox writers put it (mutt's rule):
// "From", a blank, the sender's address (or "-"), a blank and a date in the
// asctime form "Www Mmm dd hh:mm:ss yyyy" (the day padded with a blank or
// not, the seconds may be left out, a time zone before or behind the year).
bool IsWellFormedFromLine(std::string_view line);
// `line` separates two mails of an mbox: the input's first line is a
// "From " line, this line begins so, and it is the input's first or follows
// an empty line, or it is well formed (IsWellFormedFromLine). A line of
// prose that begins with "From " elsewhere is text.
bool IsSeparator(const BodyReader& r, const std::string& line);
// A line that ends a body: a delimiter or a separator.
bool EndsBody(const BodyReader& r, const std::string& line);
// The bytes at a line's start show that it may end a body: the line is then
// read whole and asked of EndsBody.
bool MayEndBody(const BodyReader& r, const unsigned char* start, std::size_t length);

// Counts `n` units of input as AdvanceProgress would one at a time, in
// batches.
void CountInputUnits(std::size_t n);

// The body decoders' reads, each counting the bytes it reads as progress:
//
// The next line of the body (as ReadInputLine); false at a line that ends the
// body (left unread: kEndLine) or at the end of the input (kInputEnd).
bool NextBodyLine(BodyReader& r, std::string& line, std::size_t limit = kHeaderLineLimit);
// The line NextBodyLine gave last is left unread after all: a line that
// begins something the decoder does not read.
void GiveBackLine(BodyReader& r);
// The bytes of a text body from the read position (its first byte) to a
// line that ends it (kEndLine; the line end before that line is the
// delimiter's, RFC 2046) or to the input's end (kInputEnd), handed to `put`
// in runs taken from the stream's buffer; a line end is held back until the
// next line is known not to end the body.
using BodyBytesPut = void (*)(void* context, const unsigned char* data, std::size_t n);
void ReadTextBody(BodyReader& r, BodyBytesPut put, void* context);
// For a decoder that takes the input a buffer at a time (Base64): the bytes
// the buffer holds from the read position, at least `want` unless the input
// ends first, and the taking of `n` of them.
std::span<const unsigned char> BodyBytes(BodyReader& r, std::size_t want);
void TakeBodyBytes(BodyReader& r, std::size_t n);
// The line at the read position is a delimiter; it is left unread.
bool DelimiterAhead(BodyReader& r);
// The line at the read position is a well-formed mbox separator of an mbox
// (IsWellFormedFromLine); it is left unread.
bool SeparatorAhead(BodyReader& r);
// The body ended as `how` says, the read position behind what it took.
void EndBody(BodyReader& r, BodyEnd how);

// The body's first line ends in a lone CR (a file of the classic Mac OS,
// whose every line ends so). A look ahead of its first 64 KB at most.
bool FirstLineEndsInLoneCr(BodyReader& r);
// The signature of the body's first line (SniffSignature), read ahead: the
// reader is back where it was after. 0 for none.
int SniffAhead(BodyReader& r, std::string& extension);

// ---- The part search (part_search.cpp) ----

// What a found part's body is.
enum class BodyForm {
  kEncoded,    // a MIME body in its transfer encoding
  kUuBlock,    // a uuencoded file in a text, the reader behind its begin line
  kYencBlock,  // a yEnc file in a text, the reader behind its first =ybegin line
  kWholeInput,   // the whole input is one file (a compound file: an Outlook message)
  kBinHexBlock,  // a BinHex file in a text, the reader behind its start line
};

enum PartFound { kNoPart, kNamedPart, kSniffedPart };

// The part the search found, for the decoder table and the job.
struct FoundPart {
  BodyForm form = BodyForm::kEncoded;
  // The transfer encoding in small letters: as declared, or "7bit" with no
  // field.
  std::string encoding;
  std::string type;        // the declared media type, small letters; "" for none
  std::string givenName;   // the name its header gives, as it stands
  bool fromBlock = false;  // its header block decided it (not a line of a text)
  YencBegin yencBegin;     // kYencBlock: the block's first =ybegin line
  int detectedType = 0;    // the sniffed part's Save As filter entry; 0: none
  std::string name;        // kNamedPart: through the name rules
  std::string extension;   // kSniffedPart: with its dot
  // A fragment of a split message (message/partial): its id, its number
  // and the total when given (0: not given, or not a number).
  std::string partialId;
  std::uint32_t partialNumber = 0;
  std::uint32_t partialTotal = 0;
  // Where its header block's first field line is: a fragment's enclosing
  // header is read again from there.
  ReaderMark blockStart{0};
};

// The search's place in one input.
struct PartSearch {
  WORD linesScanned = 0;        // lines offered to the signature search in this part
  // A name search of the input met its end without a name: the searches of
  // its later parts would read the same lines again and find nothing.
  bool done = false;
  bool passingOver = false;     // the search is inside a body it passes over
};

// Reads from the part's start to the next part to write, the reader then at
// its body and `part` saying what it is:
// - a leaf part (not multipart/*, not message/*) with a name, or
//   Content-Disposition "attachment", or a Base64 body, except a nameless
//   text/plain or text/html part without "attachment" (the mail's own text).
//   Its name on `part.name` (kNamedPart); a message/partial part (a
//   fragment of a split message, read in 7bit unless declared otherwise)
//   is such a part too, nameless; a nameless one gives the extension
//   of its body's signature, else of its declared type in the media-types
//   table, else ".bin", on `part.extension` (kSniffedPart);
// - a "begin MODE NAME" line (uuencode) or a "=ybegin ... name=NAME" line
//   (yEnc) in a body that is passed over or outside the header blocks: the
//   block's name (kNamedPart), or, for a name the rules leave empty, ".bin"
//   (kSniffedPart: named after the input); BinHex's start line likewise,
//   ".bin" (kSniffedPart), its name being in the file's own header;
// - an input that begins with the compound-file signature: the whole
//   input, one part of type application/vnd.ms-outlook (kWholeInput,
//   kSniffedPart with ".msg"), for its container to read or write as it is;
// - a line outside the header blocks and the bodies passed over, among the
//   first 48 of its part offered, that begins with a known signature (its
//   extension, `part.detectedType` set, the reader at that line;
//   kSniffedPart);
// - an input that begins with the TNEF signature (78 9F 3E 22): the whole
//   input as one binary application/vnd.ms-tnef part, ".dat" on
//   `part.extension` (kSniffedPart).
// The body of a part that is not written is passed over up to a line that
// ends a body: its lines are never searched for names. Nothing when the
// input ends first; its later parts are then not searched again.
PartFound SearchPart(BodyReader& r, PartSearch& search, MediaTypes& mediaTypes, FoundPart& part);
