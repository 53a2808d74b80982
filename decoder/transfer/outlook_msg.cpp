// The .msg reader: the storages walked through the compound-file library,
// each attachment's properties read from its property stream and the
// streams of its variable values.
#include "decoder/transfer/outlook_msg.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "decoder/transfer/compound_file.h"
#include "decoder/transfer/mapi_props.h"

namespace {

constexpr std::uint16_t kPrAttachDataBin = 0x3701;  // PR_ATTACH_DATA_BIN and, as an object, _OBJ
constexpr std::uint16_t kPrAttachFilename = 0x3704;
constexpr std::uint16_t kPrAttachMethod = 0x3705;
constexpr std::uint16_t kPrAttachLongFilename = 0x3707;
// PR_ATTACH_METHOD's value for an attached message (ATTACH_EMBEDDED_MSG);
// an OLE object (ATTACH_OLE) keeps a storage in the same place.
constexpr std::uint32_t kAttachEmbeddedMessage = 5;
constexpr std::string_view kAttachmentPrefix = "__attach_version1.0_#";
constexpr std::string_view kValuePrefix = "__substg1.0_";

// A name longer than this is none a writer made: it is not read.
constexpr std::size_t kNameStreamLimit = 4096;

struct Walk {
  // The attachments' bytes together: their streams lie in distinct sectors
  // of the file, so a sound file's never come to more than its size. A
  // damaged one whose storages share a stream is cut off there.
  std::size_t budget;
  std::vector<TnefFile>& files;
};

// Releases a node at the end of its scope.
struct Held {
  cfb::Node* node;
  explicit Held(cfb::Node* n) : node(n) {}
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() { cfb::Release(node); }
};

bool ReadNamed(cfb::Node* storage, const std::string& name, std::size_t cap, std::string& bytes) {
  Held stream(cfb::Child(storage, name.c_str()));
  return stream.node != nullptr && cfb::ReadStream(stream.node, cap, bytes);
}

// A text property of the storage: its UTF-16 stream, else its 8-bit one.
std::string Text(cfb::Node* storage, std::uint16_t id) {
  std::string bytes;
  for (std::uint16_t type : {mapi::kPtypString, mapi::kPtypString8}) {
    if (!ReadNamed(storage, mapi::MsgStreamName(mapi::Tag(id, type)), kNameStreamLimit, bytes)) continue;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    std::string text = mapi::TextOf(type, mapi::Bytes(b, bytes.size()));
    if (!text.empty()) return text;
  }
  return {};
}

// A message storage: its property stream and at least one value stream.
bool HoldsMessage(cfb::Node* storage) {
  bool properties = false;
  bool values = false;
  const int n = cfb::ChildCount(storage);
  for (int i = 0; i < n; ++i) {
    std::string name = cfb::ChildName(storage, i);
    properties = properties || name == mapi::kMsgPropertyStream;
    values = values || name.compare(0, kValuePrefix.size(), kValuePrefix) == 0;
  }
  return properties && values;
}

void ReadMessage(Walk& walk, cfb::Node* message, int depth);

// The attachment's method, from its property stream: an attached message
// unless it says otherwise (a writer may leave the property out; the
// storage is then asked whether it holds a message).
bool AttachesMessage(cfb::Node* attachment) {
  // The entries an attachment has are few; more is no property stream.
  constexpr std::size_t kPropertyStreamLimit = std::size_t{1} << 16;
  std::string props;
  if (!ReadNamed(attachment, mapi::kMsgPropertyStream, kPropertyStreamLimit, props)) return true;
  mapi::MsgEntry method;
  const auto* b = reinterpret_cast<const unsigned char*>(props.data());
  if (!mapi::FindMsgEntry(mapi::Bytes(b, props.size()), mapi::kMsgAttachmentHeader,
                          mapi::Tag(kPrAttachMethod, mapi::kPtypInteger32), method))
    return true;
  return mapi::MsgEntryInteger(method) == kAttachEmbeddedMessage;
}

void ReadAttachment(Walk& walk, cfb::Node* attachment, int depth) {
  Held object(cfb::Child(attachment, mapi::MsgStreamName(mapi::Tag(kPrAttachDataBin, mapi::kPtypObject)).c_str()));
  if (object.node != nullptr && cfb::ChildCount(object.node) >= 0) {
    if (depth < kMsgNestingLimit && AttachesMessage(attachment) && HoldsMessage(object.node))
      ReadMessage(walk, object.node, depth + 1);
    return;
  }
  Held data(cfb::Child(attachment, mapi::MsgStreamName(mapi::Tag(kPrAttachDataBin, mapi::kPtypBinary)).c_str()));
  if (data.node == nullptr) return;
  TnefFile file;
  if (cfb::ReadStream(data.node, walk.budget, file.data)) {
    walk.budget -= file.data.size();
  } else {
    file.whole = false;
    file.data.clear();
  }
  file.name = Text(attachment, kPrAttachLongFilename);
  if (file.name.empty()) file.name = Text(attachment, kPrAttachFilename);
  walk.files.push_back(std::move(file));
}

void ReadMessage(Walk& walk, cfb::Node* message, int depth) {
  // The storages are named by their number in 8 hexadecimal digits: in
  // name order they are in the message's order.
  std::vector<std::string> attachments;
  const int n = cfb::ChildCount(message);
  for (int i = 0; i < n; ++i) {
    std::string name = cfb::ChildName(message, i);
    if (name.compare(0, kAttachmentPrefix.size(), kAttachmentPrefix) == 0) attachments.push_back(std::move(name));
  }
  std::sort(attachments.begin(), attachments.end());
  for (const std::string& name : attachments) {
    if (walk.files.size() >= kMsgAttachmentLimit) return;
    Held attachment(cfb::Child(message, name.c_str()));
    if (attachment.node != nullptr && cfb::ChildCount(attachment.node) >= 0)
      ReadAttachment(walk, attachment.node, depth);
  }
}

}  // namespace

MsgResult MsgAttachments(const unsigned char* data, std::size_t size, std::vector<TnefFile>& files) {
  files.clear();
  if (!cfb::LibraryLoaded()) return MsgResult::kNoLibrary;
  Held root(cfb::OpenRoot(data, size));
  if (root.node == nullptr || !HoldsMessage(root.node)) return MsgResult::kUnreadable;
  Walk walk{size, files};
  ReadMessage(walk, root.node, 1);
  return files.empty() ? MsgResult::kNoFiles : MsgResult::kFiles;
}
