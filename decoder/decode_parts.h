// The pieces of the decode job that find a part and name it, each in a file
// of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "decoder/tnef.h"

// ---- Where the next part is (part_search.cpp, header_block.cpp) ----

// The fields of one header block that decide about its part, unfolded: the
// text after the field's ':', empty when the block has no such field.
struct HeaderBlock {
  std::string contentType;
  std::string disposition;
  std::string transferEncoding;
};

enum PartFound { kNoPart, kNamedPart, kSniffedPart };
// Reads `decodeIn` from the part's start to the next part to write, the
// input then at its body and `decodeJob.partBody` saying how it is written:
// - a leaf part (not multipart/*, not message/*) with a name, or
//   Content-Disposition "attachment", or a Base64 body, except a nameless
//   text/plain or text/html part without "attachment" (the mail's own text).
//   Its name on `name` (kNamedPart); a nameless one gives the extension of
//   its body's signature, else of its declared type in the system's
//   media-types file, else ".bin", on `extension` (kSniffedPart);
// - a "begin MODE NAME" line (uuencode) or a "=ybegin ... name=NAME" line
//   (yEnc) in a body that is passed over or outside the header blocks: the
//   block's name on `name` (kNamedPart);
// - a line outside the header blocks and the bodies passed over, among the
//   first 48 of its part offered, that begins with a known signature (its
//   extension on `extension`, `decodeJob.detectedType` set, the input at
//   that line; kSniffedPart).
// The body of a part that is not written is passed over up to a line that
// ends a body (EndsBody): its lines are never searched for names. Nothing
// when the input ends first; its later parts are then not searched again.
PartFound SearchPart(std::string* name, std::string* extension);

// ---- Where a body ends (delimiters.cpp) ----

// A multipart declares `boundary` (empty is a boundary too): its delimiters
// end bodies until its closing delimiter.
void DeclareBoundary(const std::string& boundary);
// An mbox separator: the next mail declares its own boundaries.
void ForgetBoundaries();
// `line` is "--" and a boundary in force, blanks behind it aside: a
// delimiter. A closing one ("--" behind the boundary) closes that multipart
// and those opened inside it.
bool IsDelimiter(const std::string& line);
void CloseMultiparts(const std::string& line);
// `line` separates two mails of an mbox: the input's first line is a
// "From " line, this line begins so, and it is the input's first or follows
// an empty line (`decodeJob.lastLineEmpty`).
bool IsSeparator(const std::string& line);
// A line that ends a body: a delimiter or a separator.
bool EndsBody(const std::string& line);
// The bytes at a line's start show that it may end a body: the line is then
// read whole and asked of EndsBody.
bool MayEndBody(const unsigned char* start, std::size_t length);

// The body from `decodeIn` as it stands, up to where DecodeTextBody would
// end it, into `raw`. False, and the input then somewhere inside the body,
// when it is longer than `limit`.
bool ReadRawBody(std::string& raw, std::size_t limit);

// ---- TNEF parts (tnef_part.cpp) ----

enum TnefPart {
  kTnefFiles,     // `files` holds the files inside it
  kTnefAsItIs,    // no file inside, or not readable: `decoded` is the part's own bytes
  kTnefTooLarge,  // not read into memory: the part is written as any other
};
// Reads the TNEF part's body (`decodeIn` at its start) up to its end,
// decodes it and unpacks it with libytnef.
TnefPart UnpackTnefPart(std::vector<TnefFile>& files, std::string& decoded);

// Counts `n` units of input as AdvanceProgress would one at a time, in
// batches (text_body.cpp).
void CountInputUnits(std::size_t n);

// `raw`, a name from a header of a uuencode or yEnc block, through the name
// rules: made safe, in the 8.3 form or (Long Names) whole.
std::string BlockName(const std::string& raw);

// One line of `decodeIn`, whole, without its line end (CR LF, LF or a lone
// CR). False at the end of the input.
bool ReadHeaderLine(std::string& line);
// A header field line: a name of printable characters, then ':'.
bool IsHeaderField(const std::string& line);
// A folded continuation of the field before: it begins with a blank.
bool IsContinuation(const std::string& line);
// Reads past the header fields, continuations and empty lines that follow;
// the input is then at the first line that is none of these.
void SkipHeaderLines();

// ---- Names (attachment_name.cpp, mime_params.cpp, encoded_words.cpp) ----

// The name the block gives its part, decoded, made safe, in the 8.3 form or
// (Long Names) whole; empty when it gives none.
std::string AttachmentName(const HeaderBlock& block);
// Separators, drives and control characters (C0, DEL, C1) become '-'.
std::string SafeName(const std::string& name);
// Base of at most 8 characters, '.', extension of at most 3; the spaces among
// the first 9 characters become '-'. Empty for a name of dots only; a leading
// dot becomes '-'.
std::string ShortName(const std::string& name);
// The name whole, cut to 255 bytes at a character boundary keeping its
// extension. Empty and leading dots as for ShortName.
std::string LongName(const std::string& name);

// The value of the parameter `attribute` (in small letters) of a field value,
// as UTF-8: its RFC 2231 forms first, then the plain form with its RFC 2047
// encoded words decoded. Empty when the field has none.
std::string FieldParameter(const std::string& fieldValue, const char* attribute);
// The field value's first word in small letters: a media type, an encoding.
std::string FieldToken(const std::string& fieldValue);
// `bytes` in `charset` as UTF-8, through the C library's iconv; a charset it
// does not know, or bytes that are not text in it, are left as they stand.
std::string ToUtf8(const std::string& bytes, const std::string& charset);
// The text with its RFC 2047 encoded words (B and Q, any charset) decoded.
std::string DecodeEncodedWords(const std::string& text);
// The characters the encoded-word scan has looked at so far in this process:
// a measure of its work that does not depend on the machine's speed.
std::uint64_t EncodedWordSteps();
// `escape` and two hex digits become their byte; with `underscoreIsSpace`
// (RFC 2047's Q) '_' is a space.
std::string HexUnescaped(const std::string& text, char escape, bool underscoreIsSpace);

// UTF-8 text (utf8_text.cpp), its characters as platform::Utf8Length finds them.
bool IsUtf8(const std::string& s);
// Where the character at `i` ends: a UTF-8 character, or one byte.
std::size_t CharEnd(const std::string& s, std::size_t i, bool utf8);
// At most `count` characters, or `bytes` bytes, of `s`, never half a character.
std::string FirstChars(const std::string& s, std::size_t count);
std::string FirstBytes(const std::string& s, std::size_t bytes);

// ---- Names written (unique_names.cpp) ----

// How a repeated name is numbered: the base of a name built by the 8.3 rule
// is cut to keep "~N" within 8 characters; a base from the input's own name
// keeps its length; a long name gets " (N)".
enum NameStyle { kShortBuilt, kShortKept, kLongName };
// `dir` + `base` + `ext`, or its numbered form when an earlier part of this
// job was written under that path.
std::string UnusedOutputPath(const std::string& dir, const std::string& base, const std::string& ext,
                             NameStyle style);
// A part was written under `path`.
void RecordOutputPath(const std::string& path);
