// HTML as plain text, for reading the help file in a terminal.
#include <cctype>
#include <cstring>

#include "platform/hosts/console/console_internal.h"
#include "platform/text_helpers.h"

namespace platform::console {

namespace {

// The length test comes first, so a word that would run past the end gives false before substr is
// reached.
bool StartsWithAt(const std::string& s, std::size_t i, const char* word) {
  std::size_t n = std::strlen(word);
  return i + n <= s.size() && EqualIgnoringCase(std::string_view(s).substr(i, n), word);
}

// Tags that end a line of text where they stand.
bool BreaksLine(const std::string& tag) {
  // Both "br" and "br/" are needed because a tag's name is cut at the first blank: "<br />" gives
  // "br", but "<br/>" gives "br/".
  static const char* const kBreaking[] = {"p", "/p", "br", "br/", "li", "/li", "h1", "/h1", "h2", "/h2",
                                          "h3", "/h3", "tr", "/tr", "dt", "dd", "/dd", "pre", "/pre",
                                          "div", "/div", "ul", "/ul", "dl", "/dl", "table", "/table"};
  for (const char* t : kBreaking)
    if (tag == t) return true;
  return false;
}

}  // namespace

// One pass over the input, in which each branch moves i forward or leaves the loop. Blanks outside
// preformatted text are merged on the way into out; a second pass then limits the empty lines.
std::string PlainText(const std::string& html) {
  std::string out;
  std::size_t i = 0;
  bool pre = false;
  while (i < html.size()) {
    char c = html[i];
    if (c == '<') {
      for (const char* skipped : {"head", "script", "style"}) {
        if (StartsWithAt(html, i + 1, skipped)) {
          // Jumps to the closing tag, which the code below consumes like other tags. Without one,
          // i lands at the end, the search for '>' fails and the loop stops.
          std::size_t end = html.find(std::string("</") + skipped, i);
          i = end == std::string::npos ? html.size() : end;
          break;
        }
      }
      std::size_t close = html.find('>', i);
      if (close == std::string::npos) break;
      std::string tag;
      for (std::size_t k = i + 1; k < close && !std::isspace(static_cast<unsigned char>(html[k])); ++k)
        tag += LowerAscii(html[k]);
      if (tag == "pre") pre = true;
      if (tag == "/pre") pre = false;
      // Blanks before a break go first, so the newline test below sees the real end of the text:
      // "</p> <p>" gives one newline, not two.
      if (BreaksLine(tag))
        while (!out.empty() && out.back() == ' ') out.pop_back();
      if (tag == "li") {
        if (!out.empty() && out.back() != '\n') out += '\n';
        out += "  - ";
      } else if (BreaksLine(tag) && (out.empty() || out.back() != '\n')) out += '\n';
      i = close + 1;
      continue;
    }
    if (c == '&') {
      // Each entity is decoded once, since i skips it whole: "&amp;lt;" comes out as "&lt;". An
      // unknown one falls through and its '&' is copied as it stands.
      static const std::pair<const char*, char> kEntities[] = {
          {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&nbsp;", ' '}, {"&#39;", '\''}};
      bool done = false;
      for (const auto& e : kEntities) {
        if (html.compare(i, std::strlen(e.first), e.first) == 0) {
          out += e.second;
          i += std::strlen(e.first);
          done = true;
          break;
        }
      }
      if (done) continue;
    }
    if (!pre && std::isspace(static_cast<unsigned char>(c))) {
      if (!out.empty() && out.back() != ' ' && out.back() != '\n') out += ' ';
      ++i;
      continue;
    }
    out += c;
    ++i;
  }
  // No more than one empty line in a row, and none at either end.
  std::string tidy;
  int newlines = 0;
  for (char c : out) {
    if (c == '\n') {
      if (++newlines > 2 || tidy.empty()) continue;
    } else {
      newlines = 0;
    }
    tidy += c;
  }
  while (!tidy.empty() && (tidy.back() == '\n' || tidy.back() == ' ')) tidy.pop_back();
  return tidy + "\n";
}

}  // namespace platform::console
