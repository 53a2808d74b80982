// The parameters of a Content-Type or Content-Disposition field value, in
// every form mail programs write them: plain, quoted, and the RFC 2231 forms
// with a charset and continuations.
#include <algorithm>
#include <map>
#include <vector>

#include "decoder/mime/mime.h"
#include "decoder/names/names.h"
#include "platform/text_helpers.h"

namespace {

using platform::LowerAscii;
using platform::Trim;

struct RawParameter {
  std::string attribute;  // in small letters
  std::string value;      // unquoted, escapes removed
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// "type/subtype; a=b; c="d"": every attribute that has a value. A quoted
// value runs to its closing quote (or the field's end) and may hold ';'; an
// unquoted one runs to the next ';' or the field's end, blanks at its ends
// left out.
std::vector<RawParameter> SplitParameters(const std::string& v) {
  std::vector<RawParameter> out;
  std::size_t i = 0, n = v.size();
  while (i < n) {
    std::size_t stop = i;
    while (stop < n && v[stop] != '=' && v[stop] != ';' && v[stop] != '"') ++stop;
    if (stop >= n || v[stop] != '=') {
      // No value: the media type, a bare word, or a stray quote. On to the next ';'.
      if (stop < n && v[stop] == '"') {
        std::size_t close = v.find('"', stop + 1);
        stop = close == std::string::npos ? n : close + 1;
      }
      std::size_t semi = v.find(';', stop);
      i = semi == std::string::npos ? n : semi + 1;
      continue;
    }
    RawParameter p;
    p.attribute = LowerAscii(Trim(v.substr(i, stop - i)));
    i = stop + 1;
    while (i < n && IsBlank(v[i])) ++i;
    if (i < n && v[i] == '"') {
      for (++i; i < n && v[i] != '"'; ++i) {
        if (v[i] == '\\' && i + 1 < n) ++i;
        p.value += v[i];
      }
    } else {
      // Mail programs write names with blanks unquoted (name=This is a
      // test.txt); the blanks inside are the name's, those at its ends not.
      std::size_t end = v.find(';', i);
      if (end == std::string::npos) end = n;
      std::size_t last = end;
      while (last > i && IsBlank(v[last - 1])) --last;
      p.value.assign(v, i, last - i);
      i = end;
    }
    std::size_t semi = v.find(';', i);
    i = semi == std::string::npos ? n : semi + 1;
    if (!p.attribute.empty()) out.push_back(p);
  }
  return out;
}

struct Segment {
  std::string value;
  bool extended;  // percent-encoded, the first one with charset'language'
};

// The RFC 2231 forms of `attribute` ("name*", "name*0*", "name*1", ...) put
// together, or nothing when the field holds none.
bool ExtendedValue(const std::vector<RawParameter>& params, const std::string& attribute, std::string* value) {
  std::map<unsigned long, Segment> segments;  // by number; the first of a number counts
  for (const RawParameter& p : params) {
    if (p.attribute.size() <= attribute.size() || p.attribute.compare(0, attribute.size(), attribute) != 0 ||
        p.attribute[attribute.size()] != '*')
      continue;
    std::string rest = p.attribute.substr(attribute.size() + 1);
    bool extended = rest.empty() || rest.back() == '*';
    if (!rest.empty() && rest.back() == '*') rest.pop_back();
    unsigned long number = 0;
    if (!rest.empty()) {
      if (rest.size() > 6 || !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
        continue;
      number = std::stoul(rest);
    }
    segments.emplace(number, Segment{p.value, extended});
  }
  if (segments.empty()) return false;
  std::string charset, bytes;
  bool first = true;
  for (auto& [number, segment] : segments) {
    std::string text = segment.value;
    if (first && segment.extended) {
      std::size_t q1 = text.find('\'');
      std::size_t q2 = q1 == std::string::npos ? q1 : text.find('\'', q1 + 1);
      if (q2 != std::string::npos) {
        charset = text.substr(0, q1);
        text = text.substr(q2 + 1);
      }
    }
    bytes += segment.extended ? HexUnescaped(text, '%', false) : text;
    first = false;
  }
  *value = ToUtf8(bytes, charset);
  return true;
}

}  // namespace

std::string FieldParameter(const std::string& fieldValue, const char* attribute) {
  std::vector<RawParameter> params = SplitParameters(fieldValue);
  std::string value;
  if (ExtendedValue(params, attribute, &value)) return value;
  for (const RawParameter& p : params)
    if (p.attribute == attribute) return DecodeEncodedWords(p.value);
  return "";
}

std::string FieldToken(const std::string& fieldValue) {
  std::size_t from = fieldValue.find_first_not_of(" \t");
  if (from == std::string::npos) return "";
  std::size_t to = fieldValue.find_first_of(" \t;(", from);
  return LowerAscii(fieldValue.substr(from, to == std::string::npos ? std::string::npos : to - from));
}
