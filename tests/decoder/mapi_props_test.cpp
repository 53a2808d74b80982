// The MAPI property reader: property lists as TNEF encodes them, laid out
// here by hand from the published format ([MS-OXTNEF]), and the decoding of
// text values.
#include <cstdint>
#include <string>
#include <vector>

#include "decoder/transfer/mapi_props.h"
#include "tests/decoder/decoder_test_support.h"

namespace decoder_tests {
namespace {

std::string Le(std::uint32_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

std::string Tag(std::uint16_t type, std::uint16_t id) { return Le(type, 2) + Le(id, 2); }

// A variable value: its size, its bytes, its padding.
std::string Sized(const std::string& value) {
  return Le(static_cast<std::uint32_t>(value.size()), 4) + value + std::string((4 - value.size() % 4) % 4, '\0');
}

mapi::Bytes View(const std::string& s) { return {reinterpret_cast<const unsigned char*>(s.data()), s.size()}; }
std::string Text(mapi::Bytes b) { return std::string(reinterpret_cast<const char*>(b.data()), b.size()); }

const std::string kGuid("\x08\x20\x06\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);
const std::string kIid("\x07\x03\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);

struct PropertyCase {
  const char* what;
  std::string encoded;  // the property: tag, name, values
  std::uint16_t type, id;
  std::uint32_t count;
  std::vector<std::string> values;  // each value's bytes, without size or padding
  std::string iid = {};             // an object's interface identifier
  std::string nameText = {};        // a named property's string, as written
  std::uint32_t nameNumber = 0;
};

const PropertyCase kProperties[] = {
    {"Integer16 in a slot of 4", Tag(0x0002, 0x0E21) + std::string("\xFE\xFF\0\0", 4), 0x0002, 0x0E21, 1, {"\xFE\xFF"}},
    {"Boolean in a slot of 4", Tag(0x000B, 0x7FFE) + Le(1, 4), 0x000B, 0x7FFE, 1, {Le(1, 2)}},
    {"Integer32", Tag(0x0003, 0x3705) + Le(5, 4), 0x0003, 0x3705, 1, {Le(5, 4)}},
    {"ErrorCode", Tag(0x000A, 0x6604) + Le(0x8004010F, 4), 0x000A, 0x6604, 1, {Le(0x8004010F, 4)}},
    {"Time", Tag(0x0040, 0x3007) + Le(1, 4) + Le(2, 4), 0x0040, 0x3007, 1, {Le(1, 4) + Le(2, 4)}},
    {"Guid", Tag(0x0048, 0x6606) + kGuid, 0x0048, 0x6606, 1, {kGuid}},
    {"String8, its size counting its NUL", Tag(0x001E, 0x3707) + Le(1, 4) + Sized(std::string("a.txt\0", 6)),
     0x001E, 0x3707, 1, {std::string("a.txt\0", 6)}},
    {"Binary with no padding needed", Tag(0x0102, 0x0FF9) + Le(1, 4) + Sized("1234"), 0x0102, 0x0FF9, 1, {"1234"}},
    {"Binary of no bytes", Tag(0x0102, 0x0FF9) + Le(1, 4) + Sized(""), 0x0102, 0x0FF9, 1, {""}},
    {"Object: the identifier counted in the size", Tag(0x000D, 0x3701) + Le(1, 4) + Sized(kIid + "stream"), 0x000D,
     0x3701, 1, {"stream"}, kIid},
    {"multi-valued Integer16", Tag(0x1002, 0x6607) + Le(3, 4) + Le(1, 4) + Le(2, 4) + Le(3, 4), 0x1002, 0x6607, 3,
     {Le(1, 2), Le(2, 2), Le(3, 2)}},
    {"multi-valued Guid", Tag(0x1048, 0x660A) + Le(2, 4) + kGuid + kIid, 0x1048, 0x660A, 2, {kGuid, kIid}},
    {"multi-valued String", Tag(0x101F, 0x660C) + Le(2, 4) + Sized(std::string("\xE4\0\0\0", 4)) + Sized(""),
     0x101F, 0x660C, 2, {std::string("\xE4\0\0\0", 4), ""}},
    {"multi-valued with no values", Tag(0x1003, 0x6608) + Le(0, 4), 0x1003, 0x6608, 0, {}},
    {"named by number", Tag(0x0003, 0x8001) + kGuid + Le(0, 4) + Le(0x8514, 4) + Le(3, 4), 0x0003, 0x8001, 1,
     {Le(3, 4)}, "", "", 0x8514},
    {"named by string, padded", Tag(0x001E, 0x8002) + kGuid + Le(1, 4) + Sized(std::string("x\0y\0\0\0", 6)) +
                                    Le(1, 4) + Sized(std::string("v\0", 2)),
     0x001E, 0x8002, 1, {std::string("v\0", 2)}, "", std::string("x\0y\0\0\0", 6)},
};

void PrintTo(const PropertyCase& c, std::ostream* os) { *os << c.what; }

class MapiPropertyTest : public ::testing::TestWithParam<PropertyCase> {};

// Each property reads back as written, between two others that frame it:
// the one behind it is found only when its values were stepped over whole.
TEST_P(MapiPropertyTest, ReadsBackBetweenTwoOthers) {
  const PropertyCase& c = GetParam();
  const std::string before = Tag(0x0003, 0x0E20) + Le(77, 4), after = Tag(0x0003, 0x3705) + Le(1, 4);
  const std::string list = Le(3, 4) + before + c.encoded + after;
  mapi::PropertyList reader = mapi::OpenPropertyList(View(list));
  mapi::Property p;
  ASSERT_TRUE(mapi::NextProperty(reader, p));
  EXPECT_EQ(p.tag(), mapi::Tag(0x0E20, 0x0003));
  ASSERT_TRUE(mapi::NextProperty(reader, p));
  EXPECT_EQ(p.type, c.type);
  EXPECT_EQ(p.id, c.id);
  EXPECT_EQ(p.named, c.id >= 0x8000);
  EXPECT_EQ(p.count, c.count);
  if (p.named) {
    EXPECT_EQ(Text(p.name.guid), kGuid);
    EXPECT_EQ(p.name.number, c.nameNumber);
    EXPECT_EQ(Text(p.name.text), c.nameText);
  }
  std::vector<std::string> values;
  mapi::ValueCursor cursor = mapi::FirstValue(p);
  for (mapi::Value v; mapi::NextValue(cursor, v);) {
    values.push_back(Text(v.data));
    EXPECT_EQ(Text(v.iid), c.iid);
  }
  EXPECT_EQ(values, c.values);
  ASSERT_TRUE(mapi::NextProperty(reader, p));
  EXPECT_EQ(p.tag(), mapi::Tag(0x3705, 0x0003));
  EXPECT_FALSE(mapi::NextProperty(reader, p));
  EXPECT_FALSE(reader.broken);
  // Found by its tag too.
  ASSERT_TRUE(mapi::FindProperty(View(list), mapi::Tag(c.id, c.type), p));
  EXPECT_EQ(p.count, c.count);
}

INSTANTIATE_TEST_SUITE_P(Types, MapiPropertyTest, ::testing::ValuesIn(kProperties));

// A list that breaks off gives the properties before the break, then says
// so; no count or size is taken for more bytes than are there.
TEST(MapiPropertyListTest, ABrokenListGivesWhatCameBefore) {
  const std::string first = Tag(0x0003, 0x3705) + Le(1, 4);
  const struct {
    const char* what;
    std::string rest;  // behind the count and the first property
  } cases[] = {
      {"the count promises one more", ""},
      {"half a tag", "\x1E"},
      {"a size beyond the end", Tag(0x0102, 0x0FF9) + Le(1, 4) + Le(0xFFFFFFFF, 4) + "abcd"},
      {"a value count beyond the end", Tag(0x101E, 0x660B) + Le(0x40000000, 4) + Sized("x")},
      {"a fixed count beyond the end", Tag(0x1014, 0x660B) + Le(0x20000000, 4) + Le(1, 4) + Le(0, 4)},
      {"a fixed value cut", Tag(0x0014, 0x6605) + Le(1, 4)},
      {"a type of unknown size", Tag(0x0001, 0x6605) + Le(1, 4)},
      {"an object shorter than its identifier", Tag(0x000D, 0x3701) + Le(1, 4) + Sized("short")},
      {"a name of unknown kind", Tag(0x0003, 0x8001) + kGuid + Le(2, 4) + Le(0, 4) + Le(3, 4)},
      {"a name's string beyond the end", Tag(0x0003, 0x8001) + kGuid + Le(1, 4) + Le(0x7FFFFFFF, 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string list = Le(3, 4) + first + c.rest;
    mapi::PropertyList reader = mapi::OpenPropertyList(View(list));
    mapi::Property p;
    ASSERT_TRUE(mapi::NextProperty(reader, p));
    EXPECT_EQ(p.tag(), mapi::Tag(0x3705, 0x0003));
    EXPECT_FALSE(mapi::NextProperty(reader, p));
    EXPECT_TRUE(reader.broken);
    EXPECT_FALSE(mapi::NextProperty(reader, p));
    EXPECT_TRUE(mapi::FindProperty(View(list), mapi::Tag(0x3705, 0x0003), p));
  }
  mapi::PropertyList none = mapi::OpenPropertyList(View("\x01\x00"));
  EXPECT_TRUE(none.broken);
}

TEST(MapiTextTest, ValuesAsText) {
  const struct {
    const char* what;
    std::string utf16;
    std::string utf8;
  } unicode[] = {
      {"ASCII", std::string("a\0.\0t\0", 6), "a.t"},
      {"up to the first NUL unit", std::string("a\0\0\0b\0", 6), "a"},
      {"two and three bytes", std::string("\xE4\0\xAC\x20", 4), "\xC3\xA4\xE2\x82\xAC"},
      {"a surrogate pair", std::string("\x3D\xD8\x00\xDE", 4), "\xF0\x9F\x98\x80"},
      {"a high surrogate alone", std::string("\x3D\xD8" "b\0", 4), "\xEF\xBF\xBD" "b"},
      {"a high surrogate last", std::string("a\0\x3D\xD8", 4), "a\xEF\xBF\xBD"},
      {"a low surrogate alone", std::string("\x00\xDE" "b\0", 4), "\xEF\xBF\xBD" "b"},
      {"an odd byte at the end", std::string("a\0b", 3), "a"},
  };
  for (const auto& c : unicode) EXPECT_EQ(mapi::UnicodeText(View(c.utf16)), c.utf8) << c.what;
  EXPECT_EQ(mapi::String8Text(View(std::string("Plan f\xFCr.xls\0old", 16))), "Plan f\xFCr.xls");
  EXPECT_EQ(mapi::String8Text(View("no NUL")), "no NUL");
  EXPECT_EQ(mapi::String8Text({}), "");
}

// ---- The .msg property stream ----

// An entry: tag, flags, and 8 value bytes.
std::string Entry(std::uint16_t type, std::uint16_t id, std::uint32_t value) {
  return Tag(type, id) + Le(6, 4) + Le(value, 4) + Le(0, 4);
}

// The entries stand behind a header whose size the storage's kind sets;
// bytes behind the last whole entry are none.
TEST(MsgPropertyStream, ReadsTheEntriesBehindEachHeader) {
  const std::string entries = Entry(mapi::kPtypInteger32, 0x3705, 5) + Entry(mapi::kPtypString, 0x3707, 42) +
                              Entry(mapi::kPtypBoolean, 0x7FFE, 0xFFFF0001);
  struct Case {
    const char* what;
    std::size_t header;
    std::string stream;
    std::size_t count;
  } cases[] = {
      {"an attachment", mapi::kMsgAttachmentHeader, std::string(8, 'h') + entries, 3},
      {"an attached message", mapi::kMsgEmbeddedHeader, std::string(24, 'h') + entries, 3},
      {"the file's message", mapi::kMsgTopHeader, std::string(32, 'h') + entries, 3},
      {"an entry cut short", mapi::kMsgAttachmentHeader, std::string(8, 'h') + entries.substr(0, 47), 2},
      {"shorter than its header", mapi::kMsgTopHeader, std::string(31, 'h'), 0},
  };
  for (const Case& c : cases) {
    mapi::MsgEntryList list = mapi::OpenMsgEntries(View(c.stream), c.header);
    std::vector<mapi::MsgEntry> got;
    mapi::MsgEntry e;
    while (mapi::NextMsgEntry(list, e)) got.push_back(e);
    ASSERT_EQ(got.size(), c.count) << c.what;
    if (c.count < 2) continue;
    EXPECT_EQ(got[0].tag(), mapi::Tag(0x3705, mapi::kPtypInteger32)) << c.what;
    EXPECT_EQ(got[0].flags, 6u) << c.what;
    EXPECT_EQ(mapi::MsgEntryInteger(got[0]), 5u) << c.what;
    EXPECT_EQ(mapi::MsgEntryInteger(got[1]), 42u) << c.what;  // a variable value's size
    if (c.count == 3) {
      EXPECT_EQ(mapi::MsgEntryInteger(got[2]), 1u) << c.what;  // a Boolean's 16 bits
    }
  }
  mapi::MsgEntry found;
  const std::string stream = std::string(8, 'h') + entries;
  EXPECT_TRUE(mapi::FindMsgEntry(View(stream), 8, mapi::Tag(0x3707, mapi::kPtypString), found));
  EXPECT_EQ(Text(found.value), Le(42, 4) + Le(0, 4));
  EXPECT_FALSE(mapi::FindMsgEntry(View(stream), 8, mapi::Tag(0x3707, mapi::kPtypString8), found));
}

TEST(MsgPropertyStream, NamesTheStreamOfAValueAndReadsItsText) {
  EXPECT_EQ(mapi::MsgStreamName(mapi::Tag(0x3707, mapi::kPtypString)), "__substg1.0_3707001F");
  EXPECT_EQ(mapi::MsgStreamName(mapi::Tag(0x3701, mapi::kPtypObject)), "__substg1.0_3701000D");
  EXPECT_EQ(mapi::MsgStreamName(mapi::Tag(0x0E1D, mapi::kPtypBinary)), "__substg1.0_0E1D0102");
  const std::string utf16("\xDC\x00" "b\x00\x00\x00z\x00", 8);  // "Üb", its NUL, and a byte behind it
  EXPECT_EQ(mapi::TextOf(mapi::kPtypString, View(utf16)), "\xC3\x9C" "b");
  EXPECT_EQ(mapi::TextOf(mapi::kPtypString8, View(std::string("NOTES.TXT\0x", 11))), "NOTES.TXT");
}

}  // namespace
}  // namespace decoder_tests
