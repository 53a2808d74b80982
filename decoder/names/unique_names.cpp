// No part of one job is written over another: an output path that an
// earlier part of the same job already took gets a numbered name, as 8.3
// file systems number their short names ("IMG_20~2.jpg") or, with Long
// Names, as file managers do ("photo (2).jpg"). A job that keeps existing
// files records a name it finds taken by one the same way, and numbers on.
//
// The record is the job's WrittenNames: one 64-bit hash per path written
// and one counter per family of numbered names. A hash that two paths share only costs a number that was not needed.
#include <functional>
#include <unordered_map>
#include <vector>

#include "core/helpers.h"
#include "decoder/names/names.h"

namespace {

// The table of paths written is probed linearly; a hash of 0 is stored as 1,
// as 0 marks a free slot. It is filled to at most four fifths before it
// doubles. Counting on from a family's next number keeps the search linear in
// the number of parts, however many share a base.

std::uint64_t Hash(const std::string& s) { return std::hash<std::string>{}(s); }

// The slot of `key` in `table` (a power of two long), or the free slot where
// it would go. The multiplier spreads hashes whose low bits agree.
std::size_t SlotOf(const std::vector<std::uint64_t>& table, std::uint64_t key) {
  std::size_t mask = table.size() - 1;
  std::size_t i = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & mask;
  while (table[i] != 0 && table[i] != key) i = (i + 1) & mask;
  return i;
}

std::uint64_t StoredKey(std::uint64_t hash) { return hash == 0 ? 1 : hash; }

bool Contains(const WrittenNames& written, std::uint64_t hash) {
  const std::vector<std::uint64_t>& table = written.paths;
  return !table.empty() && table[SlotOf(table, StoredKey(hash))] != 0;
}

void Insert(WrittenNames& written, std::uint64_t hash) {
  std::vector<std::uint64_t>& table = written.paths;
  if ((written.count + 1) * 5 > table.size() * 4) {
    std::vector<std::uint64_t> grown(table.empty() ? 64 : table.size() * 2, 0);
    for (std::uint64_t key : table)
      if (key != 0) grown[SlotOf(grown, key)] = key;
    table.swap(grown);
  }
  std::uint64_t key = StoredKey(hash);
  std::size_t i = SlotOf(table, key);
  if (table[i] == 0) ++written.count;
  table[i] = key;
}

// Paths are compared made absolute: a bare name and the path the Save As
// dialog gives for it are the same file.
std::uint64_t PathKey(const std::string& path) { return Hash(platform::JoinPath("", path)); }

bool Written(const WrittenNames& written, const std::string& path) { return Contains(written, PathKey(path)); }

int Digits(std::uint64_t n) {
  int d = 1;
  while (n >= 10) n /= 10, ++d;
  return d;
}

std::uint64_t FirstWithDigits(int d) {
  std::uint64_t n = 1;
  for (int k = 1; k < d; ++k) n *= 10;
  return d == 1 ? 2 : n;
}

// The base as it stands before "~N" of `digits` digits: a base built by the
// 8.3 rule is cut so that it and "~N" keep to 8 characters.
std::string NumberedBase(const std::string& base, NameStyle style, int digits) {
  if (style != kShortBuilt) return base;
  int room = 8 - 1 - digits;
  return FirstChars(base, room > 0 ? static_cast<std::size_t>(room) : 0);
}

std::string Numbered(const std::string& dir, const std::string& base, const std::string& ext, NameStyle style,
                     std::uint64_t n) {
  if (style != kLongName) return dir + NumberedBase(base, style, Digits(n)) + "~" + std::to_string(n) + ext;
  std::string suffix = " (" + std::to_string(n) + ")";
  std::size_t room = 255 > suffix.size() + ext.size() ? 255 - suffix.size() - ext.size() : 0;
  return dir + FirstBytes(base, room) + suffix + ext;
}

}  // namespace

std::string UnusedOutputPath(WrittenNames& written, const std::string& dir, const std::string& base,
                             const std::string& ext, NameStyle style) {
  std::string path = dir + base + ext;
  if (!Written(written, path)) return path;
  // The 8.3 forms change their base with the number of digits, so each digit
  // count is a family of its own; the other forms are one family.
  for (int digits = 1;; ++digits) {
    std::string family = platform::JoinPath("", dir + NumberedBase(base, style, digits)) + '\0' + ext + '\0' +
                         static_cast<char>('0' + style) + (style == kShortBuilt ? std::to_string(digits) : "");
    std::uint64_t key = Hash(family);
    auto found = written.nextNumber.find(key);
    std::uint64_t n = found != written.nextNumber.end() ? found->second : FirstWithDigits(digits);
    std::uint64_t last = style == kShortBuilt ? FirstWithDigits(digits + 1) - 1 : UINT64_MAX;
    for (; n <= last; ++n) {
      std::string candidate = Numbered(dir, base, ext, style, n);
      if (Written(written, candidate)) continue;
      written.nextNumber[key] = n + 1;
      return candidate;
    }
    written.nextNumber[key] = n;
  }
}

void RecordOutputPath(WrittenNames& written, const std::string& path) { Insert(written, PathKey(path)); }
