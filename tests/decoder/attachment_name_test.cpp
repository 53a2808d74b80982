// The attachment name a part's header block gives: every form mail programs
// write, against what Python's email package makes of the same header, and
// the safe-name rules on what they give.
#include <filesystem>

#include "decoder/mime/mime.h"
#include "decoder/job/decode_job.h"
#include "core/helpers.h"
#include "tests/decoder/decoder_test_support.h"

namespace decoder_tests {
namespace {

using Strings = std::vector<std::string>;

class DecodeNameTest : public DecodeTest {
 protected:
  // The output name SearchPart gives for a part with `header`, "" when the
  // part is not named by it.
  std::string NameOf(const std::string& header, bool longNames) {
    appState.longNames = longNames ? 1 : 0;
    OpenInput(header + "\r\n" + kBody);
    FoundPart part;
    PartFound found = SearchPart(decodeInput.reader, decodeInput.search, decodeJob.mediaTypes, part);
    const std::string& name = part.name;
    std::string rest;
    if (found == kNamedPart) {
      // The input stands at the body.
      char line[kLineSize];
      EXPECT_TRUE(ReadLine(line, appState.decodeIn));
      rest = line;
    }
    platform::StreamClose(appState.decodeIn);
    appState.decodeIn = nullptr;
    if (found != kNamedPart) return "";
    EXPECT_EQ(rest, kBody);
    return name;
  }
  static constexpr const char* kBody = "QUJD\r\n";
};

struct FormCase {
  const char* header;  // the part's header block
  const char* longName;
  const char* shortName;
  // Why Python's get_filename() gives another name; null when it gives
  // `longName`.
  const char* pythonDiffers = nullptr;
};

const FormCase kForms[] = {
    {"Content-Type: application/pdf; name=\"report.pdf\"", "report.pdf", "report.pdf"},
    {"Content-Type: application/pdf; name=report.pdf", "report.pdf", "report.pdf"},
    {"Content-Disposition: attachment; filename=abc.gif", "abc.gif", "abc.gif"},
    // No closing quote is needed.
    {"Content-Disposition: attachment; filename=\"abc.gif", "abc.gif", "abc.gif"},
    // An unquoted value runs to the next ';' or the field's end, its inner
    // blanks kept and those at its ends left out, as mu keeps it.
    {"Content-Type: text/plain; name=report.pdf size=3", "report.pdf size=3", "report.pdf",
     "its default policy ends an unquoted value at a blank"},
    {"Content-Type: text/plain; name=This is a test.txt", "This is a test.txt", "This-is-.txt",
     "its default policy ends an unquoted value at a blank"},
    {"Content-Disposition: attachment; filename=  two  words.pdf  ; size=3", "two  words.pdf", "two--wor.pdf",
     "its default policy ends an unquoted value at a blank"},
    {"Content-Type: text/plain; name=notes.txt;charset=us-ascii", "notes.txt", "notes.txt"},
    {"Content-Type: text/plain; name=notes.txt\t;charset=us-ascii", "notes.txt", "notes.txt"},
    // Folded, with a tab or a space, and right after "name=".
    {"Content-Type: image/gif;\r\n\tname=\"logo.gif\"", "logo.gif", "logo.gif"},
    {"Content-Disposition: attachment;\r\n filename=\"annual report 2026.pdf\"", "annual report 2026.pdf",
     "annual-r.pdf"},
    {"Content-Type: application/pdf; name=\r\n \"report.pdf\"", "report.pdf", "report.pdf"},
    // Field and parameter names in any letter case.
    {"CONTENT-DISPOSITION: ATTACHMENT; FILENAME=\"Report.PDF\"", "Report.PDF", "Report.PDF"},
    {"Content-Type: image/gif; NAME=\"logo.gif\"", "logo.gif", "logo.gif"},
    {"content-disposition: attachment; FileName=\"data.zip\"", "data.zip", "data.zip"},
    // Content-Disposition's filename before Content-Type's name, in either order.
    {"Content-Type: image/jpeg; name=\"a.jpg\"\r\nContent-Disposition: attachment; filename=\"b.jpg\"", "b.jpg",
     "b.jpg"},
    {"Content-Disposition: inline; filename=\"b.jpg\"\r\nContent-Type: image/jpeg; name=\"a.jpg\"", "b.jpg",
     "b.jpg"},
    {"Content-Disposition: attachment; filename=\"a b.txt\"; name=\"x.txt\"", "a b.txt", "a-b.txt"},
    // RFC 2231: charset and language, continuations, the extended form first.
    {"Content-Disposition: attachment; filename*=utf-8''%C3%9Cberweisung%20M%C3%A4rz.pdf",
     "\xc3\x9c" "berweisung M\xc3\xa4rz.pdf", "\xc3\x9c" "berweis.pdf"},
    {"Content-Disposition: attachment; filename*=iso-8859-1'de'%DCbersicht.txt", "\xc3\x9c" "bersicht.txt",
     "\xc3\x9c" "bersich.txt"},
    {"Content-Disposition: attachment;\r\n filename*0*=UTF-8''Jahres;\r\n filename*1*=bericht%202026;\r\n"
     " filename*2=\".pdf\"",
     "Jahresbericht 2026.pdf", "Jahresbe.pdf"},
    {"Content-Type: text/plain;\r\n name*0=\"very_long_name_\";\r\n name*1=\"of_a_file.txt\"",
     "very_long_name_of_a_file.txt", "very_lon.txt"},
    {"Content-Disposition: attachment; filename*1=\"_two.txt\"; filename*0=\"one\"", "one_two.txt", "one_two.txt"},
    {"Content-Disposition: attachment; FILENAME*=UTF-8'en'%C3%84rger.txt", "\xc3\x84rger.txt", "\xc3\x84rger.txt"},
    // A line longer than 79 bytes is read whole.
    {"Content-Disposition: attachment; filename=\"Quarterly results of the northern region, final version "
     "approved by the board.pdf\"",
     "Quarterly results of the northern region, final version approved by the board.pdf", "Quarterl.pdf"},
    {"Content-Disposition: attachment; filename=\"fallback.pdf\";\r\n filename*=utf-8''%C3%A9t%C3%A9.pdf",
     "\xc3\xa9t\xc3\xa9.pdf", "\xc3\xa9t\xc3\xa9.pdf",
     "it takes the plain form; RFC 2231's form of the same parameter is the one a program writes for a name "
     "outside ASCII, and wins"},
    // RFC 2047 encoded words, B and Q, in UTF-8, ISO-8859-1 and Shift_JIS.
    {"Content-Type: application/pdf; name=\"=?UTF-8?B?w5xiZXJ3ZWlzdW5nLnBkZg==?=\"",
     "\xc3\x9c" "berweisung.pdf", "\xc3\x9c" "berweis.pdf"},
    {"Content-Disposition: attachment;\r\n filename=\"=?utf-8?Q?Gr=C3=BC=C3=9Fe_aus_Berlin.txt?=\"",
     "Gr\xc3\xbc\xc3\x9f" "e aus Berlin.txt", "Gr\xc3\xbc\xc3\x9f" "e-au.txt"},
    {"Content-Type: application/pdf;\r\n\tname=\"=?iso-8859-1?Q?=DCberweisung_M=E4rz.pdf?=\"",
     "\xc3\x9c" "berweisung M\xc3\xa4rz.pdf", "\xc3\x9c" "berweis.pdf"},
    {"Content-Disposition: attachment; filename=\"=?Shift_JIS?B?jpGXvy5wZGY=?=\"",
     "\xe8\xb3\x87\xe6\x96\x99.pdf", "\xe8\xb3\x87\xe6\x96\x99.pdf"},
    // A character split between two words; the blank between words goes.
    {"Content-Disposition: attachment; filename=\"=?UTF-8?B?w6==?= =?UTF-8?B?nGJlcg==?=.pdf\"",
     "\xc3\x9c" "ber.pdf", "\xc3\x9c" "ber.pdf"},
    {"Content-Disposition: attachment; filename=\"=?UTF-8?Q?a?=\r\n =?UTF-8?Q?b?= c.txt\"", "ab c.txt", "ab-c.txt"},
    {"Content-Type: text/plain; name==?utf-8?B?w5xiZXIudHh0?=", "\xc3\x9c" "ber.txt", "\xc3\x9c" "ber.txt",
     "it reads no encoded word in an unquoted value, which mail programs write too"},
    // A charset iconv does not know leaves the bytes as they stand.
    {"Content-Disposition: attachment; filename*=x-unknown''caf%E9.txt", "caf\xe9.txt", "caf\xe9.txt",
     "it puts U+FFFD for the byte; the rule keeps the bytes as they stand"},
    {"Content-Disposition: attachment; filename=\"=?x-unknown?Q?caf=E9.txt?=\"", "caf\xe9.txt", "caf\xe9.txt",
     "it puts U+FFFD for the byte; the rule keeps the bytes as they stand"},
    // The other parameter of either field.
    {"Content-Type: text/plain; filename=\"only.txt\"", "only.txt", "only.txt",
     "it reads filename only from Content-Disposition; this program has always read it on either field"},
    {"Content-Disposition: attachment; name=\"only.txt\"", "only.txt", "only.txt",
     "it reads name only from Content-Type; this program has always read it on either field"},
    // The safe-name rules apply to the decoded name.
    {"Content-Disposition: attachment; filename=\".profile\"", "-profile", "-pro",
     "a leading dot would hide the file or steer another program (.profile, .git)"},
    {"Content-Disposition: attachment; filename*=utf-8''a%C2%9Bb%1B.txt", "a-b-.txt", "a-b-.txt",
     "control characters (C0 and C1) would reach terminals and dialogs"},
    {"Content-Disposition: attachment; filename=\"=?utf-8?B?Li4vLi4vZXRjL3Bhc3N3ZA==?=\"", "-.-..-etc-passwd",
     "---.-et", "a separator would let the name steer the path; the leading dot becomes '-'"},
};

TEST_F(DecodeNameTest, EveryFormMailProgramsWriteAgainstPython) {
  std::vector<std::string> paths;
  auto block = [](const FormCase& c) { return std::string(c.header) + "\r\nContent-Transfer-Encoding: base64\r\n"; };
  for (std::size_t i = 0; i < std::size(kForms); ++i)
    paths.push_back(Put("form" + std::to_string(i) + ".eml", block(kForms[i]) + "\r\n" + kBody));
  std::vector<std::vector<OraclePart>> python = PythonParts(paths);
  ASSERT_EQ(python.size(), std::size(kForms));
  for (std::size_t i = 0; i < std::size(kForms); ++i) {
    const FormCase& c = kForms[i];
    SCOPED_TRACE(c.header);
    EXPECT_EQ(NameOf(block(c), true), c.longName);
    EXPECT_EQ(NameOf(block(c), false), c.shortName);
    ASSERT_EQ(python[i].size(), 1u);
    std::string oracle = python[i][0].named ? python[i][0].name : "(none)";
    if (c.pythonDiffers == nullptr) EXPECT_EQ(oracle, c.longName);
    else EXPECT_NE(oracle, c.longName) << "Python now agrees; was: " << c.pythonDiffers;
  }
}

TEST_F(DecodeNameTest, TheShortNameOfTheWorkedExamples) {
  const std::pair<const char*, const char*> cases[] = {
      {"logo.gif", "logo.gif"},
      {"my picture.gif", "my-pictu.gif"},
      {"a b c d e f.txt", "a-b-c-d-.txt"},  // only the spaces among the first 9 characters
      {"photo.jpeg", "photo.jpe"},
      // The extension is the last dot's; a dot in the base becomes '-', and one
      // the window leaves at its end goes.
      {"archive.tar.gz", "archive.gz"},
      {"Screenshot 2024-01-05 at 10.24.33.png", "Screensh.png"},
      {"a.b.c.txt", "a-b-c.txt"},
      {"x.tar.gz", "x-tar.gz"},
      {"x.c", "x.c"},
      {"abcdefghij.gif", "abcdefgh.gif"},
      // No extension, no dot.
      {"abcdefghij", "abcdefgh"},
      {"readme", "readme"},
      {"Makefile", "Makefile"},
      {"notes.", "notes"},
      {"abcdefghij. x", "abcdefgh. x"},
      {".profile", "-pro"},
      {"..", ""},
      {"...", ""},
      {".", ""},
      // The windows count characters, never half of one.
      {"\xc3\x9c" "berweisung M\xc3\xa4rz.pdf", "\xc3\x9c" "berweis.pdf"},
      {"\xe8\xb3\x87\xe6\x96\x99\xe8\xb3\x87\xe6\x96\x99\xe8\xb3\x87\xe6\x96\x99.\xe8\xb3\x87\xe6\x96\x99x",
       "\xe8\xb3\x87\xe6\x96\x99\xe8\xb3\x87\xe6\x96\x99\xe8\xb3\x87\xe6\x96\x99.\xe8\xb3\x87\xe6\x96\x99x"},
      {"\xf0\x9f\x93\xb7\xf0\x9f\x93\xb7\xf0\x9f\x93\xb7\xf0\x9f\x93\xb7\xf0\x9f\x93\xb7\xf0\x9f\x93\xb7"
       "\xf0\x9f\x93\xb7\xf0\x9f\x93\xb7\xf0\x9f\x93\xb7.jpg",
       "\xf0\x9f\x93\xb7\xf0\x9f\x93\xb7\xf0\x9f\x93\xb7\xf0\x9f\x93\xb7\xf0\x9f\x93\xb7\xf0\x9f\x93\xb7"
       "\xf0\x9f\x93\xb7\xf0\x9f\x93\xb7.jpg"},
      // Not UTF-8: one byte is one character.
      {"\xe4\xe4\xe4\xe4\xe4\xe4\xe4\xe4\xe4.txt", "\xe4\xe4\xe4\xe4\xe4\xe4\xe4\xe4.txt"},
      // Invalid as a whole, though a window of it is valid: bytes throughout,
      // at most 8 before the dot and 3 after it (fuzz findings).
      {"ZkxhQ\xc3\xa9\xc3\xa9.\xc3", "ZkxhQ\xc3\xa9\xc3.\xc3"},
      {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9.\xc3\xa9\xc3\xa9\xc3\xa9\xff",
       "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9.\xc3\xa9\xc3"},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(ShortName(name), expected) << name;
}

TEST_F(DecodeNameTest, SafeNamesReplaceControlsAndSeparatorsOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"a\tb.txt", "a-b.txt"},
      {std::string("\x01\x1b\x7f\0.gif", 8), "----.gif"},
      {"x.\\/:", "x.---"},
      {"C:evil.exe", "C-evil.exe"},
      // C1 in UTF-8 (U+0080, U+009B CSI, U+009F) is one '-'; U+00A0 and
      // everything above stay whole.
      {"a\xc2\x80" "b\xc2\x9b" "c\xc2\x9f.txt", "a-b-c-.txt"},
      {"a\xc2\xa0" "b\xc3\xa4\xe2\x82\xac\xf0\x9f\x93\xb7.txt", "a\xc2\xa0" "b\xc3\xa4\xe2\x82\xac\xf0\x9f\x93\xb7.txt"},
      // Not UTF-8: the single bytes 0x80-0x9F are C1.
      {"a\x80" "b\x9b" "c\x9f\xa0\xe9.txt", "a-b-c-\xa0\xe9.txt"},
      {"\xc2", "\xc2"},  // half a character: not UTF-8, and not C1
      // Bidirectional controls, which would show "invoiceexe.jpg": each a '-'.
      {"invoice\xe2\x80\xaegpj.exe", "invoice-gpj.exe"},
      {"a\xd8\x9c" "b\xe2\x80\x8e" "c\xe2\x80\x8f" "d\xe2\x80\xaa" "e\xe2\x80\xad.txt", "a-b-c-d-e-.txt"},
      {"\xe2\x81\xa6" "f\xe2\x81\xa7" "g\xe2\x81\xa8" "h\xe2\x81\xa9.txt", "-f-g-h-.txt"},
      // Their neighbours stay: U+200D (joiner), U+2029, U+202F, U+2065, U+061B, U+2070.
      {"\xe2\x80\x8d\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xd8\x9b\xe2\x81\xb0",
       "\xe2\x80\x8d\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xd8\x9b\xe2\x81\xb0"},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(SafeName(name), expected) << testing::PrintToString(name);
}

TEST_F(DecodeNameTest, LongNamesAreCutTo255BytesKeepingTheExtension) {
  std::string base(300, 'a');
  EXPECT_EQ(LongName(base + ".pdf"), std::string(251, 'a') + ".pdf");
  // A three-byte character that would cross the limit is left out whole.
  std::string wide;
  for (int i = 0; i < 100; ++i) wide += "\xe2\x82\xac";
  EXPECT_EQ(LongName(wide + ".txt"), wide.substr(0, 249) + ".txt");
  EXPECT_EQ(LongName("x" + wide + ".txt"), "x" + wide.substr(0, 249) + ".txt");
  EXPECT_EQ(LongName(std::string(255, 'b')), std::string(255, 'b'));
  EXPECT_EQ(LongName(std::string(256, 'b')), std::string(255, 'b'));
  EXPECT_EQ(LongName("photo." + std::string(300, 'e')), ("photo." + std::string(300, 'e')).substr(0, 255));
  EXPECT_EQ(LongName("IMG_20261201_102.jpg"), "IMG_20261201_102.jpg");
  EXPECT_EQ(LongName(".git"), "-git");
  EXPECT_EQ(LongName(".."), "");
}

// Encoded words are found in one pass over a field: openings without their
// "?=" cost no search of the rest each, so a header of 16 KB of them costs
// about what a plain name of that size does.
TEST_F(DecodeNameTest, UnclosedEncodedWordsCostNoRescan) {
  const std::size_t kBytes = 16 << 10;
  // Folded into lines of 2,000 bytes, as the header lines' limit asks.
  auto folded = [](const std::string& value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); i += 2000) out += value.substr(i, 2000) + "\r\n ";
    return out;
  };
  auto stepsFor = [&](const std::string& value) {
    std::uint64_t before = EncodedWordSteps();
    NameOf("Content-Disposition: attachment; filename=\"" + folded(value) + ".bin\"\r\n", true);
    return EncodedWordSteps() - before;
  };
  std::string unclosed, blanks, plain(kBytes, 'n');
  while (unclosed.size() < kBytes) unclosed += "=?a?B?x";
  // One "?=" far behind openings whose text holds a blank.
  while (blanks.size() < kBytes) blanks += "=?a?Q?x y";
  blanks += "?=";
  std::uint64_t plainSteps = stepsFor(plain);
  EXPECT_GE(plainSteps, kBytes / 2);  // the plain name is searched too
  EXPECT_LE(stepsFor(unclosed), 3 * plainSteps) << plainSteps;
  EXPECT_LE(stepsFor(blanks), 3 * plainSteps) << plainSteps;
  // The words that do close are still found after the openings.
  EXPECT_EQ(NameOf("Content-Disposition: attachment; filename=\"=?a?B?x =?utf-8?B?w5w=?=.txt\"\r\n", true),
            "=?a?B?x \xc3\x9c.txt");
}

// Only header lines name a part; a leaf part is named in any transfer
// encoding.
TEST_F(DecodeNameTest, OnlyTheFieldsOfALeafPartName) {
  const std::pair<const char*, const char*> cases[] = {
      {"Content-Type: image/gif; name=\"a.gif\"\r\nContent-Transfer-Encoding: BASE64", "a.gif"},
      {"Content-Transfer-Encoding: Base64\r\nContent-Type: image/gif; name=\"a.gif\"", "a.gif"},
      {"Content-Type: text/plain; name=\"test.txt\"\r\nContent-Transfer-Encoding: 7bit", "test.txt"},
      {"Content-Transfer-Encoding: quoted-printable\r\nContent-Disposition: attachment; filename=\"x.txt\"", "x.txt"},
      {"Content-Type: text/plain; name=\"test.txt\"\r\nContent-Transfer-Encoding: 8BIT", "test.txt"},
      {"Content-Type: text/plain; name=\"test.txt\"\r\nContent-Transfer-Encoding: binary", "test.txt"},
      {"Content-Type: text/plain; name=\"test.txt\"", "test.txt"},
      {"Content-Type: TEXT/html; name=\"page.htm\"", "page.htm"},
      {"Content-Type: application/octet-stream; name=\"a.bin\"", "a.bin"},
      {"Content-Disposition: attachment; filename=\"a.bin\"", "a.bin"},
      // A message or multipart body holds parts: it is never named itself.
      {"Content-Type: message/rfc822; name=\"fwd.eml\"\r\nContent-Disposition: attachment; filename=\"fwd.eml\"", ""},
      {"Content-Type: multipart/mixed; boundary=\"b\"; name=\"x.bin\"", ""},
      // Other fields and text lines do not name it.
      {"Content-Description: name=\"desc.txt\"", ""},
      {"X-Attachment-Name: name=\"x.txt\"", ""},
      {"Subject: name=\"s.txt\"", ""},
  };
  for (const auto& [header, expected] : cases) EXPECT_EQ(NameOf(header + std::string("\r\n"), true), expected) << header;
}

}  // namespace
}  // namespace decoder_tests
