// The .msg reader over any bytes: as a property stream behind each header
// size a storage may have, and as a whole compound file through libgsf and
// the reader's walk of its storages. No crash or sanitizer report; every
// entry read lies inside the stream, every file given is at most as long as
// the file it came from (none at all when not whole), its name holds no
// NUL, and no more files are given than the reader's limit.
#include <cstdint>
#include <string>
#include <vector>

#include "decoder/transfer/mapi_props.h"
#include "decoder/transfer/outlook_msg.h"
#include "fuzz/fuzz_support.h"

namespace {

void CheckPropertyStream(const std::uint8_t* data, std::size_t size) {
  const mapi::Bytes stream(data, size);
  for (std::size_t header : {mapi::kMsgTopHeader, mapi::kMsgEmbeddedHeader, mapi::kMsgAttachmentHeader}) {
    mapi::MsgEntryList list = mapi::OpenMsgEntries(stream, header);
    mapi::MsgEntry entry;
    std::size_t entries = 0;
    while (mapi::NextMsgEntry(list, entry)) {
      ++entries;
      fuzzing::Require(entry.value.size() == 8, "an entry holds 8 value bytes");
      fuzzing::Require(entry.value.data() >= data && entry.value.data() + 8 <= data + size,
                       "an entry's value lies in the stream");
      mapi::MsgEntryInteger(entry);
      mapi::MsgEntry found;
      fuzzing::Require(mapi::FindMsgEntry(stream, header, entry.tag(), found), "an entry read is found by its tag");
      // Each entry's value bytes read as the text types' streams are.
      mapi::TextOf(mapi::kPtypString, entry.value);
      mapi::TextOf(mapi::kPtypString8, entry.value);
    }
    fuzzing::Require(entries == (size >= header ? (size - header) / mapi::kMsgEntrySize : 0),
                     "every whole entry behind the header is read");
  }
  std::string text = mapi::TextOf(mapi::kPtypString, stream);
  fuzzing::Require(text.find('\0') == std::string::npos, "a text holds no NUL");
}

void CheckCompoundFile(const std::uint8_t* data, std::size_t size) {
  std::vector<TnefFile> files;
  MsgResult result = MsgAttachments(data, size, files);
  fuzzing::Require((result == MsgResult::kFiles) == !files.empty(), "files are given exactly when found");
  fuzzing::Require(files.size() <= kMsgAttachmentLimit, "no more files than the limit");
  for (const TnefFile& f : files) {
    fuzzing::Require(f.name.find('\0') == std::string::npos, "a file's name holds no NUL", f.name);
    fuzzing::Require(f.data.size() <= size, "a file is at most as long as the compound file", f.name);
    fuzzing::Require(f.whole || f.data.empty(), "a file not whole has no data", f.name);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckPropertyStream(data, size);
  CheckCompoundFile(data, size);
  return 0;
}
