// The header lines: the media type chosen from the extension, and the exact
// bytes that open an encoded file.
#include "encoder/content_types.h"
#include "encoder/encode_parts.h"
#include "tests/encoder/encode_test_support.h"

namespace encoder_tests {
namespace {

// Every code of the table, as a whole extension, gives its row's type.
TEST(ContentType, EachCodeOfTheTableGivesItsRowsType) {
  for (const ContentTypeRow& row : kContentTypes) {
    for (const char* code : row.codes) {
      if (code == nullptr) continue;
      EXPECT_STREQ(ContentTypeFor((std::string(".") + code).c_str()), row.mediaType) << "code " << code;
    }
  }
}

TEST(ContentType, ChosenFromTheExtensionByCaseSensitiveSubstring) {
  const char* kOctet = "application/octet-stream";
  const char* kText = "text/plain; charset=us-ascii";
  struct Case {
    const char* ext;
    const char* type;
  } cases[] = {
      // No code in it.
      {".ZIP", kOctet},
      {".B64", kOctet},
      {"", kOctet},
      {".JPEG", kOctet},
      {".MPEG", kOctet},
      // The codes are upper case and compared as they stand.
      {".jpg", kOctet},
      {".Jpg", kOctet},
      {".txt", kOctet},
      // A code anywhere in the extension is enough.
      {".HTML", "text/html; charset=us-ascii"},
      {".TIFF", "image/tiff"},
      {".XTXTX", kText},
      // The first row that matches decides, not the first code in the text.
      {".GIFJPG", "image/jpeg"},
      {".DOCTXT", kText},
      {".EPSAVI", "video/x-msvideo"},
      // Within a row, any of its codes.
      {".ENCDOC", kText},
  };
  for (const Case& c : cases) EXPECT_STREQ(ContentTypeFor(c.ext), c.type) << "extension \"" << c.ext << "\"";
}

using MimeHeaderTest = EncodeTest;

std::string Header(const std::string& type, const std::string& quotedName) {
  return "Mime-Version: 1.0\r\nContent-Type: " + type + "; name=" + quotedName +
         "\r\nContent-Transfer-Encoding: Base64\r\nContent-Disposition: attachment; filename=" + quotedName +
         "\r\n\r\n";
}

TEST_F(MimeHeaderTest, FileBeginsWithTheFourLinesAndAnEmptyLine) {
  std::string longName(150, 'Q');
  struct Case {
    std::string name;
    std::string header;
  } cases[] = {
      {"PHOTO.JPG", Header("image/jpeg", "\"photo.jpg\"")},
      // The table is searched in the letter case of the path; the name is
      // lower-cased in both lines all the same.
      {"photo.jpg", Header("application/octet-stream", "\"photo.jpg\"")},
      {"Notes.TXT", Header("text/plain; charset=us-ascii", "\"notes.txt\"")},
      {"README", Header("application/octet-stream", "\"readme\"")},
      // Only A to Z fold; other bytes stand as they are.
      {"\xC4RGER-1_X.EPS", Header("application/postscript", "\"\xC4rger-1_x.eps\"")},
      // A quote in the name is escaped, so it cannot end the parameter.
      {"Say \"Hi\".HTM", Header("text/html; charset=us-ascii", "\"say \\\"hi\\\".htm\"")},
      // Control characters, line ends included, become '-'.
      {"A\tB\x7F\x1B[2J\nC.TXT", Header("text/plain; charset=us-ascii", "\"a-b--[2j-c.txt\"")},
      // A long name is carried whole.
      {longName + ".DOC", Header("application/msword", "\"" + std::string(150, 'q') + ".doc\"")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string encoded = EncodeBytes("abc", c.name);
    EXPECT_EQ(encoded, c.header + "YWJj\r\n");
  }
}

}  // namespace
}  // namespace encoder_tests
