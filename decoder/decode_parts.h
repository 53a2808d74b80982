// The pieces of the decode job that find a part and name it, each in a file
// of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// ---- Where the next part is (part_search.cpp, header_block.cpp) ----

// The fields of one header block that decide about its part, unfolded: the
// text after the field's ':', empty when the block has no such field.
struct HeaderBlock {
  std::string contentType;
  std::string disposition;
  std::string transferEncoding;
};

enum PartFound { kNoPart, kNamedPart, kSniffedPart };
// Reads `decodeIn` from the part's start to the next part: a header block
// that names a Base64 part (the output name on `name`, the input then at the
// first line behind the block), or a line outside the header blocks, among
// the first 48 offered, that begins with a known signature (its extension on
// `extension`, `decodeJob.detectedType` set, the input at that line). Nothing when the
// input ends first; its later parts are then not searched again.
PartFound SearchPart(std::string* name, std::string* extension);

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
