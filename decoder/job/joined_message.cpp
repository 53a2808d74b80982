// The joined message of a split one, as RFC 2046 5.2.2.2 builds it: the
// fields of fragment 1's enclosing header other than Content-*, Subject,
// Message-ID, Encrypted and MIME-Version, in order; then those fields of
// the header enclosed in fragment 1, in order, its other fields dropped;
// then the enclosed body, which runs on through fragments 2 to the total.
// The enclosing headers of the later fragments are not used.
#include <algorithm>

#include "decoder/job/fragment_store.h"
#include "platform/text_helpers.h"

namespace {

// The enclosed header is looked for in this much of fragment 1; a header
// that does not end within it is none (the bytes are all body).
constexpr std::size_t kEnclosedHeaderLimit = std::size_t{256} << 10;
constexpr std::size_t kCopyPiece = std::size_t{64} << 10;

// The length of the enclosed header, its empty line included; 0 when the
// bytes hold no empty line.
std::size_t HeaderLength(const std::string& bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos) return 0;
    std::size_t lineLength = end - at;
    if (lineLength == 0 || (lineLength == 1 && bytes[at] == '\r')) return end + 1;
    at = end + 1;
  }
  return 0;
}

// The enclosed header's fields the joined message takes, with their folded
// lines and line ends as they stand.
std::string TakenEnclosedFields(const std::string& header) {
  std::string taken;
  bool taking = false;
  std::size_t at = 0;
  while (at < header.size()) {
    std::size_t end = header.find('\n', at);
    std::string_view line = std::string_view(header).substr(at, end - at + 1);
    at = end + 1;
    if (line == "\n" || line == "\r\n") {
      taken.append(line);  // the empty line that ends it
      break;
    }
    if (line[0] != ' ' && line[0] != '\t') taking = EnclosedFieldTaken(std::string(line));
    if (taking) taken.append(line);
  }
  return taken;
}

// `length` bytes of the store from `at` onto `out`.
bool CopyStored(FragmentStore& fragments, std::uint64_t at, std::uint64_t length, Stream* out) {
  std::string piece;
  while (length > 0) {
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(length, kCopyPiece));
    piece.resize(n);
    if (!platform::StreamScratchReadAt(fragments.store, at, piece.data(), n)) return false;
    platform::StreamWrite(out, piece.data(), n);
    at += n;
    length -= n;
  }
  return true;
}

}  // namespace

bool EnclosedFieldTaken(const std::string& line) {
  std::size_t colon = line.find(':');
  if (colon == std::string::npos) return false;
  std::string_view name = std::string_view(line).substr(0, colon);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  if (name.size() >= 8 && platform::EqualIgnoringCase(name.substr(0, 8), "content-")) return true;
  for (const char* field : {"subject", "message-id", "encrypted", "mime-version"})
    if (platform::EqualIgnoringCase(name, field)) return true;
  return false;
}

Stream* JoinFragments(FragmentStore& fragments, const FragmentSet& set, int* error) {
  Stream* out = platform::StreamOpenScratch(error);
  if (out == nullptr) return nullptr;
  const StoredFragment& first = set.numbers.at(1);
  std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(first.length, kEnclosedHeaderLimit)), '\0');
  bool ok = platform::StreamScratchReadAt(fragments.store, first.at, head.data(), head.size());
  head.resize(HeaderLength(head));
  platform::StreamWrite(out, set.enclosingFields.data(), set.enclosingFields.size());
  std::string enclosed = TakenEnclosedFields(head);
  // A fragment 1 without an enclosed header still parts header from body.
  if (enclosed.empty()) enclosed.push_back('\n');
  platform::StreamWrite(out, enclosed.data(), enclosed.size());
  ok = ok && CopyStored(fragments, first.at + head.size(), first.length - head.size(), out);
  for (std::uint32_t number = 2; ok && number <= set.total; ++number) {
    const StoredFragment& fragment = set.numbers.at(number);
    ok = CopyStored(fragments, fragment.at, fragment.length, out);
  }
  if (!ok || !platform::StreamScratchToReading(out)) {
    if (error != nullptr) *error = platform::StreamError(out);
    platform::StreamDiscard(out);
    return nullptr;
  }
  return out;
}

void CloseFragmentStore(FragmentStore& fragments) {
  if (fragments.store != nullptr) platform::StreamDiscard(fragments.store);
  fragments = FragmentStore{};
}
