// A job that keeps existing files (appState.keepExisting): a file of the
// user's at an output's name, from before the job or made while the output
// was written, stays byte for byte, and the output takes the next free name
// of the job's numbering (" (2)" with long names, "~2" with 8.3 names), for
// a named part, a nameless one, and each file of a winmail.dat alike. The
// names found taken are the job's from then on, so a second mail numbers on.
// The host is told the name actually written. Without keepExisting the file
// is replaced, as the window does.
#include <algorithm>
#include <filesystem>

#include "decoder/job/decode_job.h"
#include "decoder/names/names.h"
#include "shell/shell_internal.h"
#include "tests/decoder/decoder_test_support.h"

namespace decoder_tests {
namespace {

using Strings = std::vector<std::string>;

enum class MailKind {
  kOutlook,       // an HTML mail with its picture inline, image001.png
  kScanner,       // a scan-to-mail device's PDF, sent without a name
  kWinmail,       // a winmail.dat holding two files
  kWinmailEmpty,  // a winmail.dat holding none: written as it is
  kLarge,         // a Thunderbird mail with a file large enough to be polled while written
};

// Outlook's layout: mixed around related around alternative, Base64 in
// lines of 76.
std::string OutlookMail(const std::string& png) {
  return "From: \"Keller, Tom\" <tom.keller@example.com>\r\nTo: \"Berger, Anna\" <anna.berger@example.org>\r\n"
         "Subject: The logo\r\nDate: Wed, 6 Mar 2024 14:02:50 +0000\r\n"
         "Message-ID: <AM9PR07MB71214C3F2A1C@AM9PR07MB7121.eurprd07.prod.outlook.com>\r\n"
         "Content-Type: multipart/related;\r\n\tboundary=\"_004_AM9PR07MB71214C3F2A1C_\";\r\n"
         "\ttype=\"multipart/alternative\"\r\nMIME-Version: 1.0\r\n\r\n"
         "--_004_AM9PR07MB71214C3F2A1C_\r\n"
         "Content-Type: multipart/alternative;\r\n\tboundary=\"_000_AM9PR07MB71214C3F2A1C_\"\r\n\r\n"
         "--_000_AM9PR07MB71214C3F2A1C_\r\nContent-Type: text/plain; charset=\"us-ascii\"\r\n"
         "Content-Transfer-Encoding: quoted-printable\r\n\r\nHello Anna,\r\n\r\nhere is the logo.\r\n\r\n"
         "--_000_AM9PR07MB71214C3F2A1C_\r\nContent-Type: text/html; charset=\"us-ascii\"\r\n"
         "Content-Transfer-Encoding: quoted-printable\r\n\r\n<html><body><p>Hello Anna,</p>\r\n"
         "<p><img width=3D\"16\" height=3D\"16\" src=3D\"cid:image001.png@01DA6FCE.5B3C2A10\"></p>\r\n"
         "</body></html>\r\n\r\n--_000_AM9PR07MB71214C3F2A1C_--\r\n\r\n"
         "--_004_AM9PR07MB71214C3F2A1C_\r\nContent-Type: image/png; name=\"image001.png\"\r\n"
         "Content-Description: image001.png\r\n"
         "Content-Disposition: inline; filename=\"image001.png\"; size=" + std::to_string(png.size()) + ";\r\n"
         "\tcreation-date=\"Wed, 06 Mar 2024 14:02:50 GMT\";\r\n"
         "\tmodification-date=\"Wed, 06 Mar 2024 14:02:50 GMT\"\r\n"
         "Content-ID: <image001.png@01DA6FCE.5B3C2A10>\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
         Base64(png, 76) + "\r\n--_004_AM9PR07MB71214C3F2A1C_--\r\n";
}

// A multifunction printer's scan: one part, no name, a disposition alone.
std::string ScannerMail(const std::string& pdf) {
  return "From: scanner@example.org\r\nTo: anna.berger@example.org\r\nSubject: Scanned document\r\n"
         "Date: Wed, 6 Mar 2024 09:12:03 +0100\r\nMIME-Version: 1.0\r\n"
         "Content-Type: multipart/mixed; boundary=\"----=_NextPart_000_0001\"\r\n\r\n"
         "------=_NextPart_000_0001\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\n"
         "Scanned from MFP-4020.\r\n\r\n"
         "------=_NextPart_000_0001\r\nContent-Type: application/pdf\r\nContent-Transfer-Encoding: base64\r\n"
         "Content-Disposition: attachment\r\n\r\n" +
         Base64(pdf, 76) + "\r\n------=_NextPart_000_0001--\r\n";
}

std::string WinmailMail(const std::string& tnef) {
  return "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"_002_outlook_\"\r\n\r\n"
         "--_002_outlook_\r\nContent-Type: text/plain; charset=\"us-ascii\"\r\n"
         "Content-Transfer-Encoding: quoted-printable\r\n\r\nSiehe Anhang.\r\n\r\n"
         "--_002_outlook_\r\nContent-Type: application/ms-tnef; name=\"winmail.dat\"\r\n"
         "Content-Disposition: attachment; filename=\"winmail.dat\"\r\n"
         "Content-Transfer-Encoding: base64\r\n\r\n" +
         Base64(tnef, 76) + "\r\n--_002_outlook_--\r\n";
}

std::string ThunderbirdMail(const std::string& bytes) {
  return "From: Ann <ann@example.org>\r\nTo: bob@example.org\r\nSubject: measurements\r\nMIME-Version: 1.0\r\n"
         "Content-Type: multipart/mixed;\r\n boundary=\"------------a1b2c3\"\r\n\r\n"
         "This is a multi-part message in MIME format.\r\n--------------a1b2c3\r\n"
         "Content-Type: text/plain; charset=UTF-8; format=flowed\r\nContent-Transfer-Encoding: 7bit\r\n\r\n"
         "The measurements.\r\n\r\n--------------a1b2c3\r\n"
         "Content-Type: application/octet-stream; name=\"measurements.bin\"\r\n"
         "Content-Disposition: attachment; filename=\"measurements.bin\"\r\n"
         "Content-Transfer-Encoding: base64\r\n\r\n" +
         Base64(bytes, 72) + "\r\n--------------a1b2c3--\r\n";
}

std::string GeneratorFile(const char* which) {
  const std::string generator = std::string(std::filesystem::path(__FILE__).parent_path() / "fixtures");
  int rc = -1;
  std::string bytes = testing_support::RunCommand(
      "cd '" + generator + "' && python3 -c 'import sys, make_winmail; sys.stdout.buffer.write(make_winmail." +
          which + ")'",
      "", &rc);
  EXPECT_EQ(rc, 0);
  return bytes;
}

// A mail of the kind and the files it holds, in the order they are written.
struct Mail {
  std::string text;
  Strings files;
};

Mail MailOf(MailKind kind) {
  const std::string winmail = Fixture("winmail.dat");
  switch (kind) {
    case MailKind::kOutlook:
      return {OutlookMail(Fixture("photo.png")), {Fixture("photo.png")}};
    case MailKind::kScanner:
      return {ScannerMail(Fixture("invoice.pdf")), {Fixture("invoice.pdf")}};
    case MailKind::kWinmail:
      return {WinmailMail(winmail), {GeneratorFile("PDF"), GeneratorFile("TEXT")}};
    case MailKind::kWinmailEmpty: {
      // The signature, the key and the message attributes only.
      const std::string messageOnly = winmail.substr(0, 6 + (9 + 4 + 2) + (9 + 8 + 2) + (9 + 24 + 2));
      return {WinmailMail(messageOnly), {messageOnly}};
    }
    case MailKind::kLarge: {
      const std::string bytes = testing_support::RandomBytes(1 << 20, 11);
      return {ThunderbirdMail(bytes), {bytes}};
    }
  }
  return {};
}

const char kPdfName[] = "Quarterly report 2026.pdf";
const char kTextName[] = "\xC3\x9C" "berweisung M\xC3\xA4rz.txt";

struct KeepCase {
  const char* label;
  MailKind kind;
  bool longNames;
  bool keepExisting;
  int mails;             // 1: one mail as its own job; 2: a folder of two as one job
  Strings existing;      // the user's files in the output directory before the job
  const char* madeMeanwhile;  // a file made there while the first output is written, or null
  Strings written;       // the names the job writes, in order
};

const KeepCase kKeepCases[] = {
    {"LongNames", MailKind::kOutlook, true, true, 1, {"image001.png"}, nullptr, {"image001 (2).png"}},
    {"ShortNames", MailKind::kOutlook, false, true, 1, {"image001.png"}, nullptr, {"image0~2.png"}},
    {"TheNumberedNameTakenToo", MailKind::kOutlook, true, true, 1, {"image001.png", "image001 (2).png"}, nullptr,
     {"image001 (3).png"}},
    {"ASecondMailNumbersOn", MailKind::kOutlook, true, true, 2, {"image001.png"}, nullptr,
     {"image001 (2).png", "image001 (3).png"}},
    {"ASecondMailNumbersOnShort", MailKind::kOutlook, false, true, 2, {"image001.png", "image0~3.png"}, nullptr,
     {"image0~2.png", "image0~4.png"}},
    {"Replaced", MailKind::kOutlook, true, false, 2, {"image001.png"}, nullptr, {"image001.png", "image001 (2).png"}},
    {"Nameless", MailKind::kScanner, true, true, 1, {"first.pdf"}, nullptr, {"first (2).pdf"}},
    {"NamelessShort", MailKind::kScanner, false, true, 2, {"first.pdf", "second.pdf"}, nullptr,
     {"first~2.pdf", "second~2.pdf"}},
    {"NamelessReplaced", MailKind::kScanner, true, false, 1, {"first.pdf"}, nullptr, {"first.pdf"}},
    {"TheFilesOfAWinmailDat", MailKind::kWinmail, true, true, 1, {kPdfName}, nullptr,
     {"Quarterly report 2026 (2).pdf", kTextName}},
    {"AWinmailDatAsItIs", MailKind::kWinmailEmpty, true, true, 1, {"winmail.dat"}, nullptr, {"winmail (2).dat"}},
    {"MadeWhileWritten", MailKind::kLarge, true, true, 1, {}, "measurements.bin", {"measurements (2).bin"}},
    {"MadeWhileWrittenShort", MailKind::kLarge, false, true, 1, {}, "measurem.bin", {"measur~2.bin"}},
    {"MadeWhileWrittenReplaced", MailKind::kLarge, true, false, 1, {}, "measurements.bin", {"measurements.bin"}},
};

class KeepExistingTest : public DecodeTest, public testing::WithParamInterface<KeepCase> {};

void PrintTo(const KeepCase& c, std::ostream* os) { *os << c.label; }

TEST_P(KeepExistingTest, AnExistingFileIsKeptAndTheOutputNumbered) {
  const KeepCase& c = GetParam();
  const Mail mail = MailOf(c.kind);
  Strings mailPaths = {Put("first.eml", mail.text)};
  if (c.mails == 2) mailPaths.push_back(Put("second.eml", mail.text));
  if (c.kind == MailKind::kOutlook || c.kind == MailKind::kScanner) {
    // The oracle reads the same file out of the mail, named or not.
    std::vector<std::vector<OraclePart>> python = PythonParts({mailPaths[0]});
    ASSERT_EQ(python.size(), 1u);
    const OraclePart& file = python[0].back();
    EXPECT_EQ(file.named, c.kind == MailKind::kOutlook);
    if (file.named) {
      EXPECT_EQ(file.name, "image001.png");
    }
    EXPECT_TRUE(file.body == mail.files[0]);
  }
  // Every output goes to the decoding output directory, the current one.
  CopyWhole(appState.decOutputDir, dir->path().c_str(), kPathSize);
  appState.decOutputDirEmpty = 0;
  appState.longNames = c.longNames ? 1 : 0;
  appState.keepExisting = c.keepExisting ? 1 : 0;
  appState.autoClose = 2;
  for (const std::string& name : c.existing) testing_support::WriteFile(*dir / name, "the user's " + name);
  bool made = false;
  if (c.madeMeanwhile != nullptr) {
    // At the first poll while the output is open: after its open, before
    // it is put in place.
    for (unsigned long long n = 1; n <= 2000; ++n)
      host->AtPoll(host->polls + n, [&] {
        if (made || appState.decodeOut == nullptr) return;
        testing_support::WriteFile(*dir / c.madeMeanwhile, std::string("the user's ") + c.madeMeanwhile);
        made = true;
      });
  }
  host->outputsInPlace.clear();
  if (c.mails == 1) {
    RunJob(mailPaths[0]);
  } else {
    DecodeFolder(inputs->path().c_str());
  }

  EXPECT_TRUE(host->messageBoxes.empty()) << (host->messageBoxes.empty() ? "" : host->messageBoxes[0].text);
  EXPECT_EQ(made, c.madeMeanwhile != nullptr);
  Strings kept = c.existing;
  if (c.madeMeanwhile != nullptr) kept.push_back(c.madeMeanwhile);
  Strings written, listing = kept;
  for (const std::string& name : c.written) {
    written.push_back(*dir / name);
    listing.push_back(name);
  }
  std::sort(listing.begin(), listing.end());
  listing.erase(std::unique(listing.begin(), listing.end()), listing.end());
  EXPECT_EQ(Listing(), listing);
  EXPECT_EQ(host->outputsInPlace, written);
  for (std::size_t i = 0; i < c.written.size(); ++i) {
    SCOPED_TRACE(c.written[i]);
    EXPECT_TRUE(Read(c.written[i]) == mail.files[i % mail.files.size()]);
  }
  for (const std::string& name : kept) {
    if (std::find(c.written.begin(), c.written.end(), name) != c.written.end()) continue;  // replaced
    EXPECT_EQ(Read(name), "the user's " + name);
  }
  // No temporary file was left anywhere: not beside the outputs, not beside the inputs.
  Strings mails{"first.eml"};
  if (c.mails == 2) mails.push_back("second.eml");
  EXPECT_EQ(testing_support::ListDir(inputs->path()), mails);
}

INSTANTIATE_TEST_SUITE_P(Jobs, KeepExistingTest, testing::ValuesIn(kKeepCases),
                         [](const testing::TestParamInfo<KeepCase>& i) { return i.param.label; });

class KeepExistingAskedTest : public DecodeTest {
 protected:
  void SetUp() override {
    DecodeTest::SetUp();
    CopyWhole(appState.decOutputDir, dir->path().c_str(), kPathSize);
    appState.decOutputDirEmpty = 0;
    appState.longNames = 1;
    appState.keepExisting = 1;
    appState.autoDecode = 0;
    appState.autoClose = 2;
  }
};

// The Save As dialog asks about a file at the name chosen; told to replace
// it, the job replaces it. A name that was free when chosen and is taken
// while the part is written is kept, and the output numbered from the name
// chosen.
TEST_F(KeepExistingAskedTest, TheDialogsAnswerToReplaceStandsAndNothingElseIsReplaced) {
  const std::string png = Fixture("photo.png");
  testing_support::WriteFile(*dir / "image001.png", "the user's picture");
  host->AnswerFileDialog(*dir / "image001.png");
  host->AnswerMessageBox(IDYES);
  RunJob(Put("first.eml", OutlookMail(png)));
  ASSERT_EQ(BoxTexts(), Strings{*dir / "image001.png" + " already exists.\nDo you want to replace it?"});
  EXPECT_TRUE(Read("image001.png") == png);
  EXPECT_EQ(host->outputsInPlace, Strings{*dir / "image001.png"});

  host->messageBoxes.clear();
  host->outputsInPlace.clear();
  const std::string bytes = testing_support::RandomBytes(1 << 20, 5);
  host->AnswerFileDialog(*dir / "data.bin");
  bool made = false;
  for (unsigned long long n = 1; n <= 2000; ++n)
    host->AtPoll(host->polls + n, [&] {
      if (made || appState.decodeOut == nullptr) return;
      testing_support::WriteFile(*dir / "data.bin", "the user's data");
      made = true;
    });
  RunJob(Put("second.eml", ThunderbirdMail(bytes)));
  EXPECT_TRUE(made);
  EXPECT_TRUE(host->messageBoxes.empty());
  EXPECT_EQ(Read("data.bin"), "the user's data");
  EXPECT_TRUE(Read("data (2).bin") == bytes);
  EXPECT_EQ(host->outputsInPlace, Strings{*dir / "data (2).bin"});
  EXPECT_EQ(Listing(), (Strings{"data (2).bin", "data.bin", "image001.png"}));
}

}  // namespace
}  // namespace decoder_tests
