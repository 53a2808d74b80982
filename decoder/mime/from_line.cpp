// The mbox "From " line as mbox writers put it, told from a line of prose
// that begins with "From " (mutt's rule): it separates two mails even where
// no empty line comes before it, as when a writer crashed in the middle of a
// mail or mailboxes were joined.
#include <cstring>

#include "decoder/mime/mime.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

struct Cursor {
  std::string_view s;
  std::size_t i = 0;
  bool End() const { return i >= s.size(); }
  char At() const { return i < s.size() ? s[i] : '\0'; }
  // One blank or more.
  bool Blanks() {
    std::size_t from = i;
    while (!End() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return i > from;
  }
  // One of the three-letter names, in any letter case.
  bool OneOf(const char* const* names, std::size_t count) {
    if (s.size() - i < 3) return false;
    for (std::size_t n = 0; n < count; ++n) {
      bool same = true;
      for (int k = 0; k < 3 && same; ++k) same = (s[i + k] | 0x20) == (names[n][k] | 0x20);
      if (same) {
        i += 3;
        return true;
      }
    }
    return false;
  }
  // `min` to `max` digits.
  bool Digits(int min, int max) {
    int n = 0;
    while (n < max && IsDigit(At())) ++i, ++n;
    return n >= min && !IsDigit(At());
  }
  bool Char(char c) {
    if (At() != c) return false;
    ++i;
    return true;
  }
  // A time zone: a name of letters ("UTC", "PST") or a signed offset (+0100).
  bool Zone() {
    if (At() == '+' || At() == '-') {
      ++i;
      return Digits(4, 4);
    }
    std::size_t from = i;
    while (IsLetter(At())) ++i;
    return i - from >= 1 && i - from <= 5;
  }
};

// The sender: an address up to the next blank, quoted local parts with
// blanks in them allowed ("John Doe"@example.org), or "-".
bool Sender(Cursor& c) {
  std::size_t from = c.i;
  bool quoted = false;
  while (!c.End() && (quoted || (c.At() != ' ' && c.At() != '\t'))) {
    if (c.At() == '"') quoted = !quoted;
    ++c.i;
  }
  return c.i > from && !quoted;
}

}  // namespace

bool IsWellFormedFromLine(std::string_view line) {
  static constexpr const char* kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (line.substr(0, 5) != "From ") return false;
  Cursor c{line, 5};
  c.Blanks();
  if (!Sender(c) || !c.Blanks()) return false;
  // "Www Mmm dd hh:mm:ss", the day padded with a blank or not, the seconds
  // left out by some writers.
  if (!c.OneOf(kDays, 7) || !c.Blanks() || !c.OneOf(kMonths, 12) || !c.Blanks() || !c.Digits(1, 2) ||
      !c.Blanks() || !c.Digits(1, 2) || !c.Char(':') || !c.Digits(2, 2))
    return false;
  if (c.Char(':') && !c.Digits(2, 2)) return false;
  if (!c.Blanks()) return false;
  // The year, with a time zone before it or behind it.
  if (!IsDigit(c.At())) {
    if (!c.Zone() || !c.Blanks()) return false;
  }
  if (!c.Digits(4, 4)) return false;
  // Whatever follows the year (a zone, "remote from host") is the writer's.
  return c.End() || c.At() == ' ' || c.At() == '\t';
}
