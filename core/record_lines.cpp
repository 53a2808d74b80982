// The list modes of a run, and a record as the line each prints.
#include <cstdio>

#include "core/appstate.h"
#include "core/part_record.h"
#include "platform/text_helpers.h"

namespace {

// Room for the escape's two leading characters and all eight hex digits an
// unsigned can take, though the callers give at most four.
std::string Hex(const char* format, unsigned value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, format, value);
  return buf;
}

// C1 and the marks and embeddings that reorder a line (U+061C, U+200E,
// U+200F, U+202A to U+202E, U+2066 to U+2069): a terminal obeys the first
// and shows a line reordered by the others.
bool EscapedInJson(unsigned cp) {
  return (cp >= 0x80 && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
         (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

unsigned CodePoint(const std::string& text, std::size_t i, std::size_t n) {
  unsigned cp = static_cast<unsigned char>(text[i]) & (0x7Fu >> n);
  for (std::size_t k = 1; k < n; ++k) cp = cp << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
  return cp;
}

// `text` as a JSON string, quotes included.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t n = platform::Utf8Length(text, i);
    if (n == 0) {
      // Not UTF-8: the byte as the text \xNN, its backslash escaped.
      out += Hex("\\\\x%02x", c);
      ++i;
      continue;
    }
    unsigned cp = n == 1 ? c : CodePoint(text, i, n);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (cp < 0x20 || cp == 0x7F || EscapedInJson(cp)) {
      out += Hex("\\u%04x", cp);
    } else {
      out.append(text, i, n);
    }
    i += n;
  }
  return out + "\"";
}

// A text of the tab-separated line: the characters that would end a field
// or the line are written as escapes.
std::string TextField(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\t' || c == '\n' || c == '\r') out += Hex("\\x%02x", static_cast<unsigned char>(c));
    else out += c;
  }
  return out;
}

}  // namespace

bool ListsOnly() {
  return appState.listMode == kListText || (appState.listMode == kListJson && appState.listOnly != 0);
}

bool TellsWrittenRecords() { return appState.listMode == kListJson && appState.listOnly == 0; }

std::string RecordLine(const PartRecord& record) {
  return appState.listMode == kListJson ? RecordJsonLine(record) : RecordTextLine(record);
}

std::string RecordTextLine(const PartRecord& record) {
  std::string line = TextField(record.input) + '\t' + std::to_string(record.part) + '\t' + TextField(record.name) +
                     '\t' + TextField(record.type) + '\t' + TextField(record.encoding) + '\t' +
                     std::to_string(record.size);
  if (!record.container.empty()) line += '\t' + TextField(record.container);
  return line;
}

std::string RecordJsonLine(const PartRecord& record) {
  std::string line = "{\"input\": " + JsonString(record.input) + ", \"part\": " + std::to_string(record.part) +
                     ", \"name\": " + JsonString(record.name) + ", \"type\": " + JsonString(record.type) +
                     ", \"encoding\": " + JsonString(record.encoding) + ", \"size\": " + std::to_string(record.size) +
                     ", \"container\": " + (record.container.empty() ? "null" : JsonString(record.container)) +
                     ", \"action\": " + (record.encoded ? "\"encode\"" : "\"decode\"");
  if (!record.path.empty()) line += ", \"path\": " + JsonString(record.path);
  return line + "}";
}
