// MAPI property values and the TNEF and .msg encodings of a property list,
// read in place with every size checked against the bytes there.
#include "decoder/transfer/mapi_props.h"

#include <cstring>

namespace mapi {

namespace {

// Each value, and a named property's string, is padded to 4 bytes.
constexpr std::size_t Padding(std::size_t n) { return (4 - n % 4) % 4; }

// `n` bytes off the front of `b`; false (and `b` as it was) when it holds fewer.
bool Take(Bytes& b, std::size_t n, Bytes* taken = nullptr) {
  if (b.size() < n) return false;
  if (taken != nullptr) *taken = b.first(n);
  b = b.subspan(n);
  return true;
}

bool Take32(Bytes& b, std::uint32_t& v) {
  if (b.size() < 4) return false;
  v = Le32(b.data());
  b = b.subspan(4);
  return true;
}

// The padding behind a value. Padding carries nothing, so the list's last
// value may go without it: a writer that leaves it out loses no byte.
void SkipPadding(Bytes& b, std::size_t n) { b = b.subspan(n < b.size() ? n : b.size()); }

// One value of a variable type off the front of `b`: its size, its bytes,
// its padding.
bool TakeVariableValue(Bytes& b, std::uint16_t type, Value& v) {
  std::uint32_t size;
  Bytes data;
  if (!Take32(b, size) || !Take(b, size, &data)) return false;
  SkipPadding(b, Padding(size));
  v.iid = {};
  if (type == kPtypObject) {
    // The interface identifier leads the value and is counted in its size.
    if (data.size() < 16) return false;
    v.iid = data.first(16);
    data = data.subspan(16);
  }
  v.data = data;
  return true;
}

// One property off the front of `b`: its tag, its name when named, its
// values. False when any of it is missing or its type's size is not known
// (nothing behind it can then be found).
bool ReadProperty(Bytes& b, Property& p) {
  p = Property{};
  if (b.size() < 4) return false;
  p.type = Le16(b.data());
  p.id = Le16(b.data() + 2);
  b = b.subspan(4);
  p.named = p.id >= kFirstNamedId;
  if (p.named) {
    if (!Take(b, 16, &p.name.guid) || !Take32(b, p.name.kind)) return false;
    if (p.name.kind == 0) {
      if (!Take32(b, p.name.number)) return false;
    } else if (p.name.kind == 1) {
      std::uint32_t length;
      if (!Take32(b, length) || !Take(b, length, &p.name.text)) return false;
      SkipPadding(b, Padding(length));
    } else {
      return false;
    }
  }
  const std::uint16_t base = p.type & static_cast<std::uint16_t>(~kMultiValued);
  const bool multi = (p.type & kMultiValued) != 0;
  const std::size_t fixed = FixedValueSize(base);
  if (fixed == 0 && !IsVariableType(base)) return false;
  // A fixed-size single value stands alone; every other property counts its values.
  p.count = 1;
  if ((multi || fixed == 0) && !Take32(b, p.count)) return false;
  const unsigned char* start = b.data();
  if (fixed != 0) {
    // Each value in a slot of its size padded to 4.
    const std::size_t slot = fixed + Padding(fixed);
    if (p.count > 0) {
      if (b.size() < fixed || std::size_t{p.count - 1} > (b.size() - fixed) / slot) return false;
      b = b.subspan(std::size_t{p.count - 1} * slot + fixed);
      SkipPadding(b, Padding(fixed));
    }
  } else {
    // Each value holds at least its 4-byte size: a count beyond that is
    // refused before any value is looked at.
    if (p.count > b.size() / 4) return false;
    Value v;
    for (std::uint32_t i = 0; i < p.count; ++i)
      if (!TakeVariableValue(b, base, v)) return false;
  }
  p.values = Bytes(start, static_cast<std::size_t>(b.data() - start));
  return true;
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::size_t FixedValueSize(std::uint16_t type) {
  switch (type) {
    case kPtypInteger16:
    case kPtypBoolean:
      return 2;
    case kPtypInteger32:
    case kPtypFloating32:
    case kPtypErrorCode:
      return 4;
    case kPtypFloating64:
    case kPtypCurrency:
    case kPtypFloatingTime:
    case kPtypInteger64:
    case kPtypTime:
      return 8;
    case kPtypGuid:
      return 16;
    default:
      return 0;
  }
}

bool IsVariableType(std::uint16_t type) {
  return type == kPtypString8 || type == kPtypString || type == kPtypBinary || type == kPtypObject ||
         type == kPtypServerId;
}

std::uint16_t Le16(const unsigned char* b) { return static_cast<std::uint16_t>(b[0] | (b[1] << 8)); }

std::uint32_t Le32(const unsigned char* b) {
  return std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[3]} << 24);
}

std::uint64_t Le64(const unsigned char* b) { return std::uint64_t{Le32(b)} | (std::uint64_t{Le32(b + 4)} << 32); }

std::string String8Text(Bytes value) {
  const void* nul = value.empty() ? nullptr : std::memchr(value.data(), 0, value.size());
  std::size_t n = nul == nullptr ? value.size() : static_cast<std::size_t>(static_cast<const unsigned char*>(nul) -
                                                                          value.data());
  return std::string(reinterpret_cast<const char*>(value.data()), n);
}

std::string UnicodeText(Bytes value) {
  std::string out;
  // Three UTF-8 bytes at most for each two of UTF-16.
  out.reserve(value.size() / 2 * 3);
  const std::size_t units = value.size() / 2;
  for (std::size_t i = 0; i < units; ++i) {
    std::uint32_t u = Le16(value.data() + 2 * i);
    if (u == 0) break;
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
      std::uint32_t low = Le16(value.data() + 2 * (i + 1));
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;
    AppendUtf8(out, u);
  }
  return out;
}

PropertyList OpenPropertyList(Bytes bytes) {
  PropertyList list;
  list.rest = bytes;
  if (!Take32(list.rest, list.left)) list.broken = true;
  return list;
}

bool NextProperty(PropertyList& list, Property& p) {
  if (list.broken || list.left == 0) return false;
  Bytes rest = list.rest;
  if (!ReadProperty(rest, p)) {
    list.broken = true;
    return false;
  }
  list.rest = rest;
  --list.left;
  return true;
}

bool FindProperty(Bytes bytes, std::uint32_t tag, Property& p) {
  PropertyList list = OpenPropertyList(bytes);
  while (NextProperty(list, p))
    if (p.tag() == tag) return true;
  return false;
}

ValueCursor FirstValue(const Property& p) {
  ValueCursor cursor;
  cursor.type = p.type & static_cast<std::uint16_t>(~kMultiValued);
  cursor.left = p.count;
  cursor.rest = p.values;
  return cursor;
}

bool NextValue(ValueCursor& cursor, Value& v) {
  if (cursor.left == 0) return false;
  const std::size_t fixed = FixedValueSize(cursor.type);
  bool read;
  if (fixed != 0) {
    v.iid = {};
    read = Take(cursor.rest, fixed, &v.data);
    if (read) SkipPadding(cursor.rest, Padding(fixed));
  } else {
    read = IsVariableType(cursor.type) && TakeVariableValue(cursor.rest, cursor.type, v);
  }
  if (!read) {
    cursor.left = 0;
    return false;
  }
  --cursor.left;
  return true;
}

MsgEntryList OpenMsgEntries(Bytes stream, std::size_t headerSize) {
  MsgEntryList list;
  if (stream.size() >= headerSize) list.rest = stream.subspan(headerSize);
  return list;
}

bool NextMsgEntry(MsgEntryList& list, MsgEntry& entry) {
  if (list.rest.size() < kMsgEntrySize) return false;
  const unsigned char* b = list.rest.data();
  entry.type = Le16(b);
  entry.id = Le16(b + 2);
  entry.flags = Le32(b + 4);
  entry.value = list.rest.subspan(8, 8);
  list.rest = list.rest.subspan(kMsgEntrySize);
  return true;
}

bool FindMsgEntry(Bytes stream, std::size_t headerSize, std::uint32_t tag, MsgEntry& entry) {
  MsgEntryList list = OpenMsgEntries(stream, headerSize);
  while (NextMsgEntry(list, entry))
    if (entry.tag() == tag) return true;
  return false;
}

std::uint32_t MsgEntryInteger(const MsgEntry& entry) {
  std::uint32_t v = Le32(entry.value.data());
  return FixedValueSize(entry.type) == 2 ? v & 0xFFFF : v;
}

std::string MsgStreamName(std::uint32_t tag) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string name = "__substg1.0_";
  for (int shift = 28; shift >= 0; shift -= 4) name += kHex[(tag >> shift) & 0xF];
  return name;
}

std::string TextOf(std::uint16_t type, Bytes value) {
  return type == kPtypString ? UnicodeText(value) : String8Text(value);
}

}  // namespace mapi
