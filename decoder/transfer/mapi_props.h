// MAPI properties: their types, the decoding of one value's bytes, the
// reading of a property list as TNEF encodes it (attMsgProps, attAttachment,
// a row of attRecipTable, as [MS-OXTNEF] lays them out), and the property
// stream of an Outlook .msg storage ([MS-OXMSG]).
//
// Two halves, kept apart on purpose. The value half (types, FixedValueSize,
// Le16/Le32/Le64, String8Text, UnicodeText, Value) knows nothing of how a
// list is laid out: an Outlook .msg reader, whose property stream holds the
// fixed values in 16-byte entries and each variable value in a stream of its
// own, decodes the bytes it finds with the same routines. The list half
// (PropertyList, NextProperty, FindProperty, FirstValue, NextValue) is the
// TNEF encoding: a count, then each property's tag, its name when named,
// and its value or values, each padded to 4 bytes.
//
// Everything is read in place from the caller's bytes: a Property and a
// Value are views into them, valid while those bytes are, and nothing is
// allocated but the strings the text routines return. Every count and size
// is checked against the bytes really there; a list that breaks off (cut
// short, a size beyond its end, a type of unknown size) gives the
// properties before the break and then says it is broken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace mapi {

using Bytes = std::span<const unsigned char>;

// ---- Types and values ----

// Property types (as [MS-OXCDATA] numbers them), the low 16 bits of a tag.
inline constexpr std::uint16_t kPtypInteger16 = 0x0002;
inline constexpr std::uint16_t kPtypInteger32 = 0x0003;
inline constexpr std::uint16_t kPtypFloating32 = 0x0004;
inline constexpr std::uint16_t kPtypFloating64 = 0x0005;
inline constexpr std::uint16_t kPtypCurrency = 0x0006;
inline constexpr std::uint16_t kPtypFloatingTime = 0x0007;
inline constexpr std::uint16_t kPtypErrorCode = 0x000A;
inline constexpr std::uint16_t kPtypBoolean = 0x000B;
inline constexpr std::uint16_t kPtypObject = 0x000D;
inline constexpr std::uint16_t kPtypInteger64 = 0x0014;
inline constexpr std::uint16_t kPtypString8 = 0x001E;   // PT_STRING8: 8-bit text in the sender's code page
inline constexpr std::uint16_t kPtypString = 0x001F;    // PT_UNICODE: UTF-16LE text
inline constexpr std::uint16_t kPtypTime = 0x0040;
inline constexpr std::uint16_t kPtypGuid = 0x0048;
inline constexpr std::uint16_t kPtypServerId = 0x00FB;
inline constexpr std::uint16_t kPtypBinary = 0x0102;
// Set in a type for a property of several values of the type without it.
inline constexpr std::uint16_t kMultiValued = 0x1000;

// Property ids from 0x8000 are named: their name (a GUID and a number or a
// string) says what they are, the id only where it was written.
inline constexpr std::uint16_t kFirstNamedId = 0x8000;

// A property tag: the id in the high 16 bits, the type in the low ones.
constexpr std::uint32_t Tag(std::uint16_t id, std::uint16_t type) { return (std::uint32_t{id} << 16) | type; }

// The bytes of one value of a fixed-size type (`type` without
// kMultiValued): 2 for Integer16 and Boolean, 4, 8, or 16 for a GUID; 0 for
// a type of variable size or one not known.
std::size_t FixedValueSize(std::uint16_t type);
// String8, String, Binary, Object and ServerId: each value has a size of its own.
bool IsVariableType(std::uint16_t type);

// Little-endian integers at the start of `b`, which holds at least 2, 4 or
// 8 bytes (the caller checks).
std::uint16_t Le16(const unsigned char* b);
std::uint32_t Le32(const unsigned char* b);
std::uint64_t Le64(const unsigned char* b);

// A String8 value: its bytes as they stand (in the writer's code page), up
// to its first NUL.
std::string String8Text(Bytes value);
// A String value: its UTF-16LE code units in UTF-8, up to the first NUL
// unit. A surrogate without its pair becomes U+FFFD; an odd last byte is
// not a unit and is left out.
std::string UnicodeText(Bytes value);

// One value of a property. `data` is a fixed value's bytes (FixedValueSize
// of them, without padding) or a variable one's (without its size and its
// padding); for an Object value, the bytes behind the interface identifier
// `iid` (16 bytes; empty for other types).
struct Value {
  Bytes data;
  Bytes iid;
};

// ---- The TNEF encoding of a property list ----

// The name of a named property: its set's GUID (16 bytes), and a number
// (kind 0) or a UTF-16LE string (kind 1, its bytes as written, its NUL
// unit included).
struct PropertyName {
  Bytes guid;
  std::uint32_t kind = 0;
  std::uint32_t number = 0;
  Bytes text;
};

struct Property {
  std::uint16_t type = 0;  // with kMultiValued for a multi-valued one
  std::uint16_t id = 0;
  bool named = false;      // id >= kFirstNamedId: `name` says which
  PropertyName name;
  std::uint32_t count = 0;  // its values: 1 for a single-valued one
  Bytes values;             // its values as encoded, each with its padding
  std::uint32_t tag() const { return Tag(id, type); }
};

// A reader's place in one list.
struct PropertyList {
  Bytes rest;               // the bytes not yet read
  std::uint32_t left = 0;   // the properties the count still promises
  bool broken = false;      // the list broke off before its count was met
};

// A list whose bytes are `bytes`: its count is read (broken when there are
// not 4 bytes for it). Bytes behind the last property are not looked at.
PropertyList OpenPropertyList(Bytes bytes);
// The next property into `p`; false at the list's end or where it breaks
// off (`broken` then set). A property is given only when all its values are
// there.
bool NextProperty(PropertyList& list, Property& p);
// The first property of the list `bytes` whose tag is `tag` (named ones
// included, by the id they were written with); false when none comes
// before the list's end or its break.
bool FindProperty(Bytes bytes, std::uint32_t tag, Property& p);

// The values of one property, in order.
struct ValueCursor {
  std::uint16_t type = 0;  // without kMultiValued
  std::uint32_t left = 0;
  Bytes rest;
};
ValueCursor FirstValue(const Property& p);
// The next value into `v`; false after the last one, or where the encoded
// values break off.
bool NextValue(ValueCursor& cursor, Value& v);

// ---- The .msg encoding of a property list ----

// A storage of an Outlook .msg file holds its properties in the stream
// `__properties_version1.0`: a header (its size set by the storage's kind),
// then one 16-byte entry a property: its tag, its flags, and 8 bytes that
// hold a fixed value in place or, for a variable one, its size, the value
// itself standing in the stream MsgStreamName names.
inline constexpr const char* kMsgPropertyStream = "__properties_version1.0";
inline constexpr std::size_t kMsgTopHeader = 32;         // the message of the file
inline constexpr std::size_t kMsgEmbeddedHeader = 24;    // a message attached to another
inline constexpr std::size_t kMsgAttachmentHeader = 8;   // an attachment or a recipient
inline constexpr std::size_t kMsgEntrySize = 16;

struct MsgEntry {
  std::uint16_t type = 0;
  std::uint16_t id = 0;
  std::uint32_t flags = 0;
  Bytes value;  // the entry's 8 value bytes
  std::uint32_t tag() const { return Tag(id, type); }
};

// The entries behind a header of `headerSize` bytes; a stream shorter than
// its header has none, and bytes behind the last whole entry are not one.
struct MsgEntryList {
  Bytes rest;
};
MsgEntryList OpenMsgEntries(Bytes stream, std::size_t headerSize);
bool NextMsgEntry(MsgEntryList& list, MsgEntry& entry);
// The first entry whose tag is `tag`; false when none.
bool FindMsgEntry(Bytes stream, std::size_t headerSize, std::uint32_t tag, MsgEntry& entry);
// A fixed value of an entry as a 32-bit integer (Integer32, ErrorCode; the
// low 16 bits of an Integer16 or Boolean), and a variable one's size.
std::uint32_t MsgEntryInteger(const MsgEntry& entry);
// The stream or storage that holds the variable value of `tag`:
// "__substg1.0_" and the tag in 8 capital hexadecimal digits.
std::string MsgStreamName(std::uint32_t tag);
// A text value's bytes as UTF-8 (kPtypString) or as they stand (kPtypString8).
std::string TextOf(std::uint16_t type, Bytes value);

}  // namespace mapi
