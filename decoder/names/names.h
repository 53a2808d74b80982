// The names of the files a decode job writes: the text of a name as a mail
// gives it (encoded words, character sets, UTF-8), the rules that make it a
// file name this program writes safely (8.3 or whole), and the numbering
// that keeps the parts of one job apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// ---- Text of a name (utf8_text.cpp, encoded_words.cpp) ----

// UTF-8 text, its characters as platform::Utf8Length finds them.
bool IsUtf8(const std::string& s);
// Where the character at `i` ends: a UTF-8 character, or one byte.
std::size_t CharEnd(const std::string& s, std::size_t i, bool utf8);
// At most `count` characters, or `bytes` bytes, of `s`, never half a character.
std::string FirstChars(const std::string& s, std::size_t count);
std::string FirstBytes(const std::string& s, std::size_t bytes);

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

// ---- File names (file_names.cpp) ----

// Separators, drives and control characters (C0, DEL, C1) and the
// bidirectional controls become '-'.
std::string SafeName(const std::string& name);
// Base of at most 8 characters, '.', extension of at most 3; the spaces among
// the first 9 characters become '-'. Empty for a name of dots only; a leading
// dot becomes '-'.
std::string ShortName(const std::string& name);
// The name whole, cut to 255 bytes at a character boundary keeping its
// extension. Empty and leading dots as for ShortName.
std::string LongName(const std::string& name);
// `raw`, a name as a mail or a container gives it, through the name rules:
// made safe, in the 8.3 form or (Long Names) whole; empty when nothing of it
// names a file.
std::string FileNameFrom(const std::string& raw);
// `raw`, an extension from the media-types file (without its dot), through
// the same rules as a name's: made safe, its dots and blanks made '-', cut to
// 3 characters (or, Long Names, to the length a long name's extension may
// have); with its dot, or empty when nothing of it is left.
std::string ExtensionFrom(const std::string& raw);

// ---- Names written (unique_names.cpp) ----

// How a repeated name is numbered: the base of a name built by the 8.3 rule
// is cut to keep "~N" within 8 characters; a base from the input's own name
// keeps its length; a long name gets " (N)".
enum NameStyle { kShortBuilt, kShortKept, kLongName };

// The paths one job has taken (written, or, in a job that keeps existing
// files, found taken by a file it kept), as 64-bit hashes in an
// open-addressed table: it grows with the input, about 10 to 20 bytes a
// part. 0 marks a free slot; the size is a power of two.
struct WrittenNames {
  std::vector<std::uint64_t> paths;
  std::size_t count = 0;
  // The next number to try for each family of numbered names: the paths
  // that differ only in N.
  std::unordered_map<std::uint64_t, std::uint64_t> nextNumber;
};

// `dir` + `base` + `ext`, or its numbered form when this job has taken that
// path already.
std::string UnusedOutputPath(WrittenNames& written, const std::string& dir, const std::string& base,
                             const std::string& ext, NameStyle style);
// `path` is taken: a part was written under it, or a file found there is
// kept.
void RecordOutputPath(WrittenNames& written, const std::string& path);
