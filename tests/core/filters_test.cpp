// The filter lists of the file dialogs: each loads whole into its buffer and
// splits into description and pattern pairs; the Save As list's entries are
// in the order the sniffed type codes name them, All last.
#include <cstring>
#include <iterator>
#include <cctype>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/appstate.h"
#include "core/filters.h"
#include "core/helpers.h"
#include "resources/resource_ids.h"
#include "resources/save_filters.h"
#include "tests/support/test_support.h"

namespace filters_tests {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

class FilterListTest : public testing_support::AppTest {
 protected:
  // The pairs of a loaded list, which ends at the first empty description.
  Pairs Load(UINT id) {
    std::string buffer(kFilterSize, '\x7F');
    EXPECT_TRUE(LoadFilterList(id, buffer.data()));
    Pairs pairs;
    std::size_t at = 0;
    while (at < buffer.size() && buffer[at] != 0) {
      std::string description = buffer.c_str() + at;
      at += description.size() + 1;
      std::string pattern = buffer.c_str() + at;
      at += pattern.size() + 1;
      EXPECT_FALSE(pattern.empty()) << "after " << description;
      pairs.emplace_back(description, pattern);
    }
    // A list cut by the buffer would have lost its closing separator.
    char loaded[kFilterSize + 1];
    EXPECT_LT(LoadString(appState.hInstance, id, loaded, sizeof loaded), kFilterSize - 1);
    return pairs;
  }
};

TEST_F(FilterListTest, EachListLoadsWholeAsPairs) {
  const struct {
    UINT id;
    Pairs pairs;
  } lists[] = {
      {IDS_ENCODE_FILTER, {{"All Files(*.*)", "*.*"}}},
      {IDS_ENCODE_AS_FILTER,
       {{"Base64 Encoded Files(*.B64)", "*.b64"}, {"Text Files(*.TXT)", "*.txt"}, {"All Files(*.*)", "*.*"}}},
      // Saved mail is listed for decoding, and not offered as an encoded file's name.
      {IDS_DECODE_FILTER,
       {{"Mail and Encoded Files(*.EML;*.MBOX;*.TXT;*.B64;*.ENC;*.UUE;*.YENC;*.HQX;*.MSG;...)",
         "*.eml;*.mbox;*.txt;*.b64;*.enc;*.ync;*.yenc;*.uue;*.uu;*.hqx;*.msg;*.p7m;*.tnef;winmail.dat"},
        {"All Files(*.*)", "*.*"},
        {"Base64 Encoded Files(*.B64)", "*.b64"},
        {"Text Files(*.TXT)", "*.txt"},
        {"Mail Files(*.EML;*.MBOX)", "*.eml;*.mbox"},
        {"Outlook Files(*.MSG;*.TNEF;WINMAIL.DAT)", "*.msg;*.tnef;winmail.dat"},
        {"uuencode, yEnc and BinHex Files(*.UUE;*.UU;*.YENC;*.YNC;*.HQX)", "*.uue;*.uu;*.yenc;*.ync;*.hqx"}}},
  };
  for (const auto& list : lists) {
    SCOPED_TRACE(list.id);
    EXPECT_EQ(Load(list.id), list.pairs);
  }
}

// The Decode File dialog opens on its first entry: it shows every file that
// is decoded (in any letter case) and no other, and All Files comes next for
// mails without an extension.
TEST_F(FilterListTest, DecodeFileOpensOnEveryDecodedExtensionThenAll) {
  Pairs pairs = Load(IDS_DECODE_FILTER);
  ASSERT_GE(pairs.size(), 2u);
  EXPECT_EQ(pairs[1].second, "*.*");
  std::set<std::string> listed;
  std::string patterns = pairs[0].second + ";";
  for (std::size_t start = 0, end; (end = patterns.find(';', start)) != std::string::npos; start = end + 1)
    listed.insert(patterns.substr(start, end - start));
  // A pattern without '*' is a whole name (winmail.dat); a name here
  // beginning with '.' is an extension.
  for (const char* ext : {".txt", ".b64", ".enc", ".eml", ".mbox", ".TXT", ".Eml", ".MBOX", ".ync", ".YENC", ".uue",
                          ".UU", ".hqx", ".Msg", ".p7m", ".TNEF", "WINMAIL.DAT", "winmail.dat"}) {
    std::string name = ext[0] == '.' ? std::string("mail") + ext : ext;
    EXPECT_TRUE(IsEncodedFileName(name.c_str())) << name;
    std::string lower = ext;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext[0] == '.') lower = "*" + lower;
    EXPECT_TRUE(listed.count(lower)) << ext << " is decoded but not in " << pairs[0].first;
  }
  for (const auto& pattern : listed) {
    std::string name = pattern[0] == '*' ? "mail" + pattern.substr(1) : pattern;
    EXPECT_TRUE(IsEncodedFileName(name.c_str())) << pattern << " is listed but not decoded";
  }
}

// The list is the one resources/save_filters.h declares, each entry at the
// position its type code names, All last.
TEST_F(FilterListTest, SaveAsListsTheDeclaredEntriesAtTheirTypeCodesAndEndsWithAll) {
  struct Entry {
    SaveFilter code;
    const char* description;
    const char* pattern;
  };
  const Entry declared[] = {
#define ONDRIX_SAVE_FILTER_ROW(name, description, pattern) {kSaveFilter##name, description, pattern},
      ONDRIX_SAVE_FILTERS(ONDRIX_SAVE_FILTER_ROW)
#undef ONDRIX_SAVE_FILTER_ROW
  };
  const Pairs pairs = Load(IDS_SAVE_FILTER);
  ASSERT_EQ(pairs.size(), std::size(declared));
  for (const Entry& e : declared) {
    ASSERT_GE(e.code, 1) << e.description;
    EXPECT_EQ(pairs[e.code - 1], std::make_pair(std::string(e.description), std::string(e.pattern))) << e.code;
  }
  EXPECT_EQ(pairs.back(), std::make_pair(std::string("All(*.*)"), std::string("*.*")));
  EXPECT_EQ(pairs.size(), static_cast<std::size_t>(kSaveFilterAll));
}

// No list is made: the loader writes nothing into the buffer past the empty
// text the string loader leaves there.
TEST_F(FilterListTest, AnEntryThatIsMissingGivesNoList) {
  char buffer[kFilterSize];
  std::memset(buffer, '\x7F', sizeof buffer);
  EXPECT_FALSE(LoadFilterList(4242, buffer));
  EXPECT_EQ(buffer[0], 0);
  for (std::size_t i = 1; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], '\x7F') << "byte " << i;
}

}  // namespace
}  // namespace filters_tests
