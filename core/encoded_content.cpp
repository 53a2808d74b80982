// Files that are not mail but carry encoded files the decoder reads: a
// uuencode, yEnc or BinHex text, a TNEF stream (a winmail.dat under another
// name) and an Outlook message saved as a compound file.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/mail_files.h"
#include "platform/text_helpers.h"

namespace {

constexpr unsigned char kTnefSignature[] = {0x78, 0x9F, 0x3E, 0x22};
constexpr unsigned char kCompoundSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// "begin MODE NAME": MODE three or four octal digits, then a blank and a name.
bool IsUuBeginLine(std::string_view line) {
  if (!StartsWith(line, "begin ")) return false;
  std::size_t i = 6, digits = 0;
  while (i < line.size() && line[i] >= '0' && line[i] <= '7') ++i, ++digits;
  if (digits < 3 || digits > 4 || i >= line.size() || line[i] != ' ') return false;
  std::size_t name = line.find_first_not_of(" \t\r", i);
  return name != std::string_view::npos;
}

// A line that begins an encoded file in a text. BinHex's start line is
// known by its first words: macutils' binhex ends it "; you knew that
// already.)" where others write "with BinHex 4.0)".
bool BeginsEncodedFile(std::string_view line) {
  return StartsWith(line, "=ybegin ") || IsUuBeginLine(line) || StartsWith(line, "(This file must be converted");
}

std::uint32_t Little(const unsigned char* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes; i-- > 0;) v = v << 8 | p[i];
  return v;
}

// A directory entry's name (UTF-16LE, its length in bytes with the ending
// null) is `wanted`, ASCII letters in any case, as the format compares them.
bool EntryNamed(const unsigned char* entry, std::string_view wanted) {
  std::uint32_t length = Little(entry + 64, 2);
  if (length != (wanted.size() + 1) * 2) return false;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (entry[2 * i + 1] != 0) return false;
    if (!platform::EqualIgnoringCase(std::string_view(reinterpret_cast<const char*>(entry + 2 * i), 1),
                                     wanted.substr(i, 1)))
      return false;
  }
  return true;
}

// A compound file whose directory names the property stream every Outlook
// message holds. The directory's sectors are followed through the first
// sector of the allocation table as far as both lie within the bytes
// given; a directory that cannot be read there is no message's (a .doc or
// .xls stays a file to encode).
bool IsOutlookMessage(const unsigned char* bytes, std::size_t size) {
  constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
  if (size < 512) return false;
  std::uint32_t shift = Little(bytes + 30, 2);
  if (shift != 9 && shift != 12) return false;
  const std::size_t sector = std::size_t{1} << shift;
  auto at = [&](std::uint32_t n) { return (static_cast<std::size_t>(n) + 1) * sector; };
  std::uint32_t firstFat = Little(bytes + 76, 4);
  const bool fatHere = firstFat < kEndOfChain && at(firstFat) + sector <= size;
  std::uint32_t dir = Little(bytes + 48, 4);
  // A directory of more sectors than the bytes hold is a loop.
  for (std::size_t hops = 0; dir < kEndOfChain && hops < size / sector; ++hops) {
    if (at(dir) + sector > size) return false;
    for (std::size_t entry = at(dir); entry < at(dir) + sector; entry += 128)
      if (EntryNamed(bytes + entry, "__properties_version1.0")) return true;
    // The allocation table's first sector maps the file's first sectors.
    if (!fatHere || dir >= sector / 4) return false;
    dir = Little(bytes + at(firstFat) + 4 * dir, 4);
  }
  return false;
}

}  // namespace

bool HoldsEncodedFile(const char* text, std::size_t size) {
  if (size > kMailSniffSize) size = kMailSniffSize;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  if (size >= sizeof kTnefSignature && std::memcmp(bytes, kTnefSignature, sizeof kTnefSignature) == 0) return true;
  if (size >= sizeof kCompoundSignature && std::memcmp(bytes, kCompoundSignature, sizeof kCompoundSignature) == 0)
    return IsOutlookMessage(bytes, size);
  for (std::size_t i = 0; i < size;) {
    const char* lf = static_cast<const char*>(std::memchr(text + i, '\n', size - i));
    std::size_t end = lf != nullptr ? static_cast<std::size_t>(lf - text) : size;
    if (BeginsEncodedFile(std::string_view(text + i, end - i))) return true;
    i = end + 1;
  }
  return false;
}
