// The attachment name built from a header line's "name=" parameter.
#include "decoder/decode_parts.h"
#include "decoder/decoder.h"
#include "core/helpers.h"
#include "tests/decoder/decoder_test_support.h"

namespace decoder_tests {
namespace {

struct NameCase {
  std::string lines;  // what FindAttachmentName reads; "NEXT" follows
  std::string name;   // "" when no name is given
  int counted;        // what the call adds to linesScanned
};

class DecodeNameTest : public DecodeTest {
 protected:
  void Check(const NameCase& c) {
    SCOPED_TRACE(testing::PrintToString(c.lines));
    OpenInput(c.lines + "NEXT\r\n");
    appState.linesScanned = 5;
    appState.nameFound = 1;
    char name[kNameSize] = "junk";
    EXPECT_TRUE(FindAttachmentName(name));
    EXPECT_EQ(std::string(name), c.name);
    EXPECT_EQ(appState.nameFound, c.name.empty() ? 0 : 1);
    EXPECT_EQ(appState.linesScanned, 5 + c.counted);
    // One line was read, or the line and its continuation.
    char line[kLineSize];
    EXPECT_TRUE(ReadLine(line, appState.decodeIn));
    EXPECT_STREQ(line, "NEXT\r\n");
    platform::StreamClose(appState.decodeIn);
    appState.decodeIn = nullptr;
  }
};

TEST_F(DecodeNameTest, BuildsTheShortNameOfTheWorkedExamples) {
  const NameCase cases[] = {
      {"Content-Type: image/gif; name=\"logo.gif\"\r\n", "logo.gif", 0},
      {"Content-Type: image/gif; name=logo.gif\r\n", "logo.gif", 0},
      {"Content-Type: image/gif; name=\"my picture.gif\"\r\n", "my-pictu.gif", 0},
      {"Content-Type: text/plain; name=\"a b c d e f.txt\"\r\n", "a-b-c-d-.txt", 0},
      {"Content-Type: image/jpeg; name=\"photo.jpeg\"\r\n", "photo.jpe", 0},
      {"Content-Disposition: attachment; filename=\"report.html\"\r\n", "report.htm", 0},
      {"Content-Type: application/gzip; name=\"archive.tar.gz\"\r\n", "archive.tar", 0},
      {"Content-Type: text/x-c; name=\"x.c\"\r\n", "x.c", 0},
      {"Content-Type: image/gif; name=\"abc.gif\r\n", "abc.gif", 0},
      {"Content-Type: text/plain; name=\".profile\"\r\n", ".pro", 0},
  };
  for (const NameCase& c : cases) Check(c);
}

TEST_F(DecodeNameTest, FindsOnlyTheFirstLowerCaseParameter) {
  const NameCase cases[] = {
      {"Content-Type: image/gif; NAME=\"logo.gif\"\r\n", "", 1},
      {"Content-Type: image/gif; Name=\"logo.gif\"\r\n", "", 1},
      {"Subject: holiday pictures\r\n", "", 1},
      {"\r\n", "", 1},
      {"Content-Type: image/gif; name=\"a.gif\"; x-name=\"b.jpg\"\r\n", "a.gif", 0},
      {"Content-Type: image/gif; name=\"abcdefghij.gif\"\r\n", "abcdefgh.gif", 0},
      {"Content-Type: image/gif; name=\"abcdefghij\"\r\n", "abcdefgh.", 0},
      {"Content-Type: image/gif; name=\"abcdefghij. x\"\r\n", "abcdefgh. x", 0},
  };
  for (const NameCase& c : cases) Check(c);
}

TEST_F(DecodeNameTest, ValueEndsAtItsQuoteOrTheLineEnd) {
  const NameCase cases[] = {
      {"Content-Type: text/plain; name=\"readme\"\r\n", "readme.", 0},
      {"Content-Type: text/plain; name=readme\r\n", "readme.", 0},
      {"Content-Type: text/plain; name=readme\n", "readme.", 0},
      {"Content-Type: text/x-c; name=x.c\r\n", "x.c", 0},
      {"Content-Type: text/x-c; name=\"x.c\"; size=12\r\n", "x.c", 0},
      // An empty value does not count as a line without a name.
      {"Content-Type: text/plain; name=\"\"\r\n", "", 0},
  };
  for (const NameCase& c : cases) Check(c);
}

TEST_F(DecodeNameTest, LongLinesArriveInPiecesOf79Bytes) {
  // "name=" ends the first piece: an empty name, not counted; the second
  // piece holds no "name=".
  OpenInput(std::string(74, 'x') + "name=\"abc.gif\"\r\n");
  appState.linesScanned = 0;
  char name[kNameSize];
  EXPECT_TRUE(FindAttachmentName(name));
  EXPECT_EQ(appState.nameFound, 0);
  EXPECT_EQ(appState.linesScanned, 0);
  EXPECT_TRUE(FindAttachmentName(name));
  EXPECT_EQ(appState.nameFound, 0);
  EXPECT_EQ(appState.linesScanned, 1);
  platform::StreamClose(appState.decodeIn);
  appState.decodeIn = nullptr;
  // The last line of an input, without a line end, may stop there too.
  OpenInput("Content-Type: text/plain; name=");
  EXPECT_TRUE(FindAttachmentName(name));
  EXPECT_EQ(appState.nameFound, 0);
  EXPECT_EQ(appState.linesScanned, 1);
  platform::StreamClose(appState.decodeIn);
  appState.decodeIn = nullptr;
  // "name=" split over two pieces is found in neither.
  Check({std::string(77, 'x') + "na", "", 1});
}

TEST_F(DecodeNameTest, EndOfInputCountsAsALineWithoutAName) {
  OpenInput("");
  appState.linesScanned = 0;
  char name[kNameSize];
  EXPECT_FALSE(FindAttachmentName(name));
  EXPECT_EQ(appState.linesScanned, 1);
  EXPECT_EQ(appState.nameFound, 0);
}

TEST_F(DecodeNameTest, NamesFromOutsideCannotSteerThePath) {
  const NameCase cases[] = {
      {"Content-Type: text/plain; name=\"../../x\"\r\n", "..-.", 0},
      {"Content-Type: text/plain; name=\"/etc/passwd\"\r\n", "-etc-pas.", 0},
      {"Content-Type: text/plain; name=\"..\\x.bat\"\r\n", "..-x", 0},
      {"Content-Type: text/plain; name=\"C:evil.exe\"\r\n", "C-evil.exe", 0},
      {"Content-Type: text/plain; name=\"a\tb.txt\"\r\n", "a-b.txt", 0},
      {"Content-Type: text/plain; name=\"\x01\x1b\x7f.gif\"\r\n", "---.gif", 0},
      {"Content-Type: text/plain; name=\"x.\\/:\"\r\n", "x.---", 0},
      // Names that would be a directory, not a file: no name.
      {"Content-Type: text/plain; name=\".\"\r\n", "", 1},
      {"Content-Type: text/plain; name=\"..\"\r\n", "", 1},
      {"Content-Type: text/plain; name=\"...\"\r\n", "", 1},
      {"Content-Type: text/plain; name=..\r\n", "", 1},
  };
  for (const NameCase& c : cases) Check(c);
}

TEST_F(DecodeNameTest, ValueFoldedRightAfterNameIsTakenFromTheContinuation) {
  const NameCase cases[] = {
      {"Content-Type: application/pdf; name=\r\n \"report.pdf\"\r\n", "report.pdf", 0},
      {"Content-Type: application/pdf; name=  \r\n\t\"my report.pdf\"\r\n", "my-repor.pdf", 0},
      {"Content-Type: application/pdf; name=\n   report.pdf\n", "report.pdf", 0},
  };
  for (const NameCase& c : cases) Check(c);
}

TEST_F(DecodeNameTest, NoContinuationAfterNameLeavesTheNextLineToTheSearch) {
  OpenInput(
      "Content-Type: application/pdf; name=\r\n"
      "Content-Disposition: attachment; filename=\"b.pdf\"\r\n");
  char name[kNameSize];
  EXPECT_TRUE(FindAttachmentName(name));
  EXPECT_EQ(appState.nameFound, 0);
  EXPECT_TRUE(FindAttachmentName(name));
  EXPECT_EQ(appState.nameFound, 1);
  EXPECT_STREQ(name, "b.pdf");
}

}  // namespace
}  // namespace decoder_tests
