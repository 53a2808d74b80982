// No part of one input is written over another: an output path that an
// earlier part of the same input already took gets a numbered name, as 8.3
// file systems number their short names ("IMG_20~2.jpg") or, with Long
// Names, as file managers do ("photo (2).jpg").
//
// The record lives here rather than in AppState, which is a plain record
// cleared byte by byte: it grows with the input, by one 64-bit hash per path
// written and one counter per family of numbered names, a few dozen bytes a
// part. A hash that two paths share only costs a number that was not needed.
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "decoder/decode_parts.h"
#include "core/helpers.h"

namespace {

std::unordered_set<std::uint64_t> pathsWritten;
// The next number to try for each family of numbered names: the paths that
// differ only in N. Counting on from there keeps the search linear in the
// number of parts, however many share a base.
std::unordered_map<std::uint64_t, std::uint64_t> nextNumber;

std::uint64_t Hash(const std::string& s) { return std::hash<std::string>{}(s); }

// Paths are compared made absolute: a bare name and the path the Save As
// dialog gives for it are the same file.
std::uint64_t PathKey(const std::string& path) { return Hash(platform::JoinPath("", path)); }

bool Written(const std::string& path) { return pathsWritten.count(PathKey(path)) != 0; }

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

std::string UnusedOutputPath(const std::string& dir, const std::string& base, const std::string& ext,
                             NameStyle style) {
  std::string path = dir + base + ext;
  if (!Written(path)) return path;
  // The 8.3 forms change their base with the number of digits, so each digit
  // count is a family of its own; the other forms are one family.
  for (int digits = 1;; ++digits) {
    std::string family = platform::JoinPath("", dir + NumberedBase(base, style, digits)) + '\0' + ext + '\0' +
                         static_cast<char>('0' + style) + (style == kShortBuilt ? std::to_string(digits) : "");
    std::uint64_t key = Hash(family);
    auto found = nextNumber.find(key);
    std::uint64_t n = found != nextNumber.end() ? found->second : FirstWithDigits(digits);
    std::uint64_t last = style == kShortBuilt ? FirstWithDigits(digits + 1) - 1 : UINT64_MAX;
    for (; n <= last; ++n) {
      std::string candidate = Numbered(dir, base, ext, style, n);
      if (Written(candidate)) continue;
      nextNumber[key] = n + 1;
      return candidate;
    }
    nextNumber[key] = n;
  }
}

void RecordOutputPath(const std::string& path) { pathsWritten.insert(PathKey(path)); }

void ForgetOutputPaths() {
  pathsWritten.clear();
  nextNumber.clear();
}
