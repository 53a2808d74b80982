// What makes a file a mail: its first line, the header block it begins with,
// or what kind of file it is.
#include <cstring>

#include "core/helpers.h"
#include "core/mail_files.h"
#include "platform/api.h"
#include "platform/text_helpers.h"

namespace {

// The fields a mail's header holds and other text files do not: those every
// mail program and server writes.
bool IsMailField(const char* name, std::size_t size) {
  static constexpr const char* kFields[] = {"return-path", "received", "delivered-to", "message-id",
                                            "mime-version", "from",    "date"};
  for (const char* field : kFields)
    if (platform::EqualIgnoringCase(std::string_view(name, size), field)) return true;
  return false;
}

}  // namespace

bool LooksLikeMail(const char* text, std::size_t size) {
  if (size > kMailSniffSize) size = kMailSniffSize;
  if (size >= 5 && std::memcmp(text, "From ", 5) == 0) return true;
  bool anyField = false, mailField = false;
  std::size_t i = 0;
  while (i < size) {
    const char* lf = static_cast<const char*>(std::memchr(text + i, '\n', size - i));
    if (lf == nullptr) return false;  // the block does not end within the bytes looked at
    std::size_t end = static_cast<std::size_t>(lf - text);
    std::size_t length = end - i;
    if (length > 0 && text[end - 1] == '\r') --length;
    if (length == 0) return mailField;
    unsigned char first = static_cast<unsigned char>(text[i]);
    if (first == ' ' || first == '\t') {
      if (!anyField) return false;  // a continuation needs a field before it
    } else {
      std::size_t colon = i;
      while (colon < i + length) {
        unsigned char c = static_cast<unsigned char>(text[colon]);
        if (c < 33 || c > 126 || c == ':') break;
        ++colon;
      }
      if (colon == i || colon == i + length || text[colon] != ':') return false;
      anyField = true;
      if (IsMailField(text + i, colon - i)) mailField = true;
    }
    i = end + 1;
  }
  return false;
}

bool FileLooksLikeMail(const char* path) {
  platform::Stream* in = platform::StreamOpen(path, "rb");
  if (in == nullptr) return false;
  std::string start;
  start.reserve(kMailSniffSize);
  for (int c; start.size() < kMailSniffSize && (c = platform::StreamGetc(in)) != platform::kEndOfStream;)
    start.push_back(static_cast<char>(c));
  bool failed = platform::StreamFailed(in);
  platform::StreamClose(in);
  return !failed && (LooksLikeMail(start.data(), start.size()) || HoldsEncodedFile(start.data(), start.size()));
}

bool IsMailByKind(const char* path) { return IsStandardInput(path) || platform::IsFlowingFile(path); }
