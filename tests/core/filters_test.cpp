// The filter lists of the file dialogs: each loads whole into its buffer and
// splits into description and pattern pairs; the Save As list's entries are
// in the order the sniffed type codes name them, All last.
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
       {{"Mail and Base64 Files(*.EML;*.MBOX;*.TXT;*.B64;*.ENC)", "*.eml;*.mbox;*.txt;*.b64;*.enc"},
        {"All Files(*.*)", "*.*"},
        {"Base64 Encoded Files(*.B64)", "*.b64"},
        {"Text Files(*.TXT)", "*.txt"},
        {"Mail Files(*.EML;*.MBOX)", "*.eml;*.mbox"}}},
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
  for (const char* ext : {".txt", ".b64", ".enc", ".eml", ".mbox", ".TXT", ".Eml", ".MBOX"}) {
    std::string name = std::string("mail") + ext;
    EXPECT_TRUE(IsEncodedFileName(name.c_str())) << name;
    std::string lower = ext;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(listed.count("*" + lower)) << ext << " is decoded but not in " << pairs[0].first;
  }
  for (const auto& pattern : listed) {
    std::string name = "mail" + pattern.substr(1);
    EXPECT_TRUE(IsEncodedFileName(name.c_str())) << pattern << " is listed but not decoded";
  }
}

TEST_F(FilterListTest, SaveAsKeepsItsFirstEntriesAddsTodaysFormatsAndEndsWithAll) {
  const Pairs expected = {
      {"JPEG(*.JPG)", "*.jpg"},   {"GIF(*.GIF)", "*.gif"},       {"BMP(*.BMP)", "*.bmp"},
      {"WAV(*.WAV)", "*.wav"},    {"ZIP(*.ZIP)", "*.zip"},       {"MPEG(*.MPG)", "*.mpg"},
      {"EXE(*.EXE)", "*.exe"},    {"Postscript(*.EPS)", "*.EPS"}, {"TIFF(*.TIF)", "*.TIF"},
      {"MSWord(*.DOC)", "*.DOC"}, {"MSExcel(*.XLS)", "*.XLS"},   {"PCX(*.PCX)", "*.PCX"},
      {"AVI(*.AVI)", "*.AVI"},    {"PNG(*.PNG)", "*.png"},       {"PDF(*.PDF)", "*.pdf"},
      {"GZIP(*.GZ)", "*.gz"},     {"7-Zip(*.7Z)", "*.7z"},       {"RAR(*.RAR)", "*.rar"},
      {"XZ(*.XZ)", "*.xz"},       {"BZIP2(*.BZ2)", "*.bz2"},     {"MP3(*.MP3)", "*.mp3"},
      {"Ogg(*.OGG)", "*.ogg"},    {"FLAC(*.FLAC)", "*.flac"},    {"WebP(*.WEBP)", "*.webp"},
      {"All(*.*)", "*.*"},
  };
  const Pairs pairs = Load(IDS_SAVE_FILTER);
  EXPECT_EQ(pairs, expected);
  // The named entries are the positions in the loaded text.
  ASSERT_EQ(pairs.size(), static_cast<std::size_t>(kSaveFilterAll));
  const std::pair<SaveFilter, const char*> named[] = {
      {kSaveFilterJpeg, "*.jpg"}, {kSaveFilterAvi, "*.AVI"}, {kSaveFilterPng, "*.png"},
      {kSaveFilterWebp, "*.webp"}, {kSaveFilterAll, "*.*"}};
  for (const auto& [entry, pattern] : named) EXPECT_EQ(pairs[entry - 1].second, pattern) << entry;
}

TEST_F(FilterListTest, AnEntryThatIsMissingGivesNoList) {
  char buffer[kFilterSize] = "untouched";
  EXPECT_FALSE(LoadFilterList(4242, buffer));
}

}  // namespace
}  // namespace filters_tests
