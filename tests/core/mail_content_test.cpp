// What makes a file a mail by its first bytes, and which directories are a
// Maildir's: the rule the direction of a path and a folder's listing follow.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "core/mail_files.h"
#include "platform/files.h"
#include "tests/support/test_support.h"

namespace mail_content_tests {
namespace {

using testing_support::ScratchDir;
using testing_support::WriteFile;

// Checks how mail is recognised, by content and by place. Each row of a table becomes one test
// that asks for the verdict twice, from the bytes in memory and from a file holding them, so both
// routes must agree. The plain tests after it build real FIFOs, links and directory trees, because
// those verdicts depend on the file system. The last one also changes the process's current
// directory and puts it back.
struct MailCase {
  const char* label;
  std::string start;  // the file's first bytes
  bool mail;
};

// A field block of `size` bytes, the empty line that ends it at offset
// `size`: padding fields first.
std::string HeaderEndingAt(std::size_t size) {
  // The first field alone would mark the block as mail, so only the place of the empty line
  // decides the verdict.
  std::string block = "Received: from mx.example.org\n";
  while (block.size() + 40 < size) block += "X-Padding: " + std::string(27, 'p') + "\n";
  // The 9 is "X-Last: " and its line feed, so at least 9 bytes must remain here. For 65536, 1679
  // padding fields bring the block to 65511 bytes, and this line fills the last 25 with 16 q's.
  block += "X-Last: " + std::string(size - block.size() - 9, 'q') + "\n";
  return block + "\nbody\n";
}

// Labels become test names, so they must be unique and hold only letters, digits and underscores.
// The picture's bytes contain NULs, hence its explicit length of 16.
const MailCase kCases[] = {
    {"MboxFromLine", "From alice@example.org Mon Jan  1 00:00:00 2026\nSubject: hi\n\nbody\n", true},
    {"MaildirMessage",
     "Return-Path: <alice@example.org>\r\nDelivered-To: bob@example.org\r\nReceived: from mx\r\n"
     "\tby mail.example.org; Mon, 1 Jan 2026\r\nSubject: files\r\n\r\nbody\r\n",
     true},
    {"MessageIdAloneInCapitals", "MESSAGE-ID: <1@example.org>\n\n", true},
    {"MimeVersionAfterOtherFields", "Subject: x\nTo: b@example.org\nmime-version: 1.0\n\nbody", true},
    {"DateAlone", "Date: Mon, 1 Jan 2026 00:00:00 +0000\n\n", true},
    {"FieldWithoutBlankAfterColon", "From:alice@example.org\n\n", true},
    {"EmptyLineAtTheLastByteOfThe64KB", HeaderEndingAt(kMailSniffSize - 1), true},
    {"EmptyLineJustPastThe64KB", HeaderEndingAt(kMailSniffSize), false},
    {"OnlyFieldsNoMailProgramWrites", "Subject: notes\nTo: me\nTitle: x\n\nbody\n", false},
    {"BlockWithoutEmptyLine", "From: alice@example.org\nSubject: x\n", false},
    {"SubjectWithoutColon", "Subject of the meeting\nFrom: alice\n\n", false},
    {"ProseWithAColon", "Dear Bob: here is the file.\nFrom: me\n\n", false},
    {"FieldNameWithAControl", "Fr\x01om: a\n\n", false},
    {"ContinuationFirst", " folded\nFrom: a@example.org\n\n", false},
    {"FromWithoutTheBlank", "From\n\n", false},
    {"LowerCaseMboxLine", "from alice Mon Jan  1 00:00:00 2026\n\n", false},
    {"EmptyFile", "", false},
    {"PngPicture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), false},
    {"EmptyLineFirst", "\nFrom: a\n\n", false},
};

// Found by argument-dependent lookup, so a failure names the row instead of dumping its bytes.
void PrintTo(const MailCase& c, std::ostream* os) { *os << c.label; }

class LooksLikeMailTest : public ::testing::TestWithParam<MailCase> {};

TEST_P(LooksLikeMailTest, FromTheFirstBytesAndFromTheFile) {
  const MailCase& c = GetParam();
  // The whole text is passed, even where it is longer than kMailSniffSize, so the function has to
  // stop at that limit itself.
  EXPECT_EQ(LooksLikeMail(c.start.data(), c.start.size()), c.mail);
  ScratchDir dir;
  std::string path = dir / "message";
  WriteFile(path, c.start);
  EXPECT_EQ(FileLooksLikeMail(path.c_str()), c.mail);
}

INSTANTIATE_TEST_SUITE_P(Cases, LooksLikeMailTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

// A compound file of 512-byte sectors: the header, then sectors 0 and 1 of
// the directory (four entries each, the stream `name` as entry `at`, 0 to
// 7), then the allocation table, which chains sector 0 to 1. `firstDir` is
// the header's first directory sector.
std::string CompoundFile(const std::string& name, int at, std::uint32_t firstDir = 0) {
  auto put32 = [](std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
  };
  std::string file(512 * 4, '\0');
  file.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
  file[26] = 3;
  file[28] = '\xFE', file[29] = '\xFF';
  file[30] = 9;
  file[32] = 6;
  put32(file, 44, 1);         // one allocation table sector
  put32(file, 48, firstDir);  // the directory's first sector
  put32(file, 76, 2);         // the allocation table is sector 2
  for (std::size_t entry = 80; entry < 512; entry += 4) put32(file, entry, 0xFFFFFFFF);  // no more of it
  auto entry = [&](int n, const std::string& text) {
    std::size_t e = 512 + 128 * static_cast<std::size_t>(n);
    for (std::size_t i = 0; i < text.size(); ++i) file[e + 2 * i] = text[i];
    file[e + 64] = static_cast<char>(2 * (text.size() + 1));
  };
  entry(0, "Root Entry");
  entry(1, "__substg1.0_0037001F");
  entry(at, name);
  std::size_t fat = 512 * 3;
  put32(file, fat, 1);               // sector 0 goes on in sector 1
  put32(file, fat + 4, 0xFFFFFFFE);  // where the directory ends
  put32(file, fat + 8, 0xFFFFFFFD);  // the allocation table's own sector
  return file;
}

// Files that are no mail but carry files the decoder reads out, by their
// first 64 KB: a begin line of a uuencode, yEnc or BinHex text, or the
// start of a TNEF stream or of an Outlook message's compound file.
TEST(HoldsEncodedFile, FromTheFirstBytesAndFromTheFile) {
  const std::string pad(kMailSniffSize - 1, 'x');
  const MailCase cases[] = {
      {"UuencodeInALetter", "Hello,\n\nbegin 644 ledger.csv\nM86)C\n`\nend\n", true},
      {"UuencodeFourDigitsCrLf", "begin 0644 a b.txt\r\n", true},
      {"UuencodeTwoDigits", "begin 64 ledger.csv\n", false},
      {"UuencodeFiveDigits", "begin 06444 ledger.csv\n", false},
      {"UuencodeNoName", "begin 644 \n", false},
      {"UuencodeProse", "begin the meeting at 9\n", false},
      {"UuencodeIndented", " begin 644 ledger.csv\n", false},
      {"YencLine", "Here it is:\r\n=ybegin line=128 size=3 name=a.bin\r\n", true},
      {"YencWithoutItsBlank", "=ybeginning\n", false},
      {"BinHexStartLine", "\n(This file must be converted with BinHex 4.0)\n:", true},
      {"BinHexStartLineAsMacutilsWritesIt", "(This file must be converted; you knew that already.)\n\n:", true},
      {"BinHexInProse", "Note: (This file must be converted with BinHex 4.0)\n", false},
      {"TnefSignature", std::string("\x78\x9F\x3E\x22\x01\x00", 6), true},
      {"TnefSignatureLater", std::string("x\x78\x9F\x3E\x22", 5), false},
      {"OutlookMessageInTheFirstSector", CompoundFile("__properties_version1.0", 3), true},
      {"OutlookMessageInTheChainedSector", CompoundFile("__properties_version1.0", 6), true},
      {"OutlookMessageNameInCapitals", CompoundFile("__PROPERTIES_VERSION1.0", 2), true},
      {"WordDocument", CompoundFile("WordDocument", 3), false},
      {"DirectoryBeyondTheBytes", CompoundFile("__properties_version1.0", 3, 200), false},
      {"CompoundHeaderAlone", CompoundFile("__properties_version1.0", 3).substr(0, 512), false},
      {"BeginLinePastThe64KB", pad + "\nbegin 644 late.bin\n", false},
      {"PlainText", "Minutes of the meeting.\n", false},
  };
  for (const MailCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(HoldsEncodedFile(c.start.data(), c.start.size()), c.mail);
    ScratchDir dir;
    std::string path = dir / "file";
    WriteFile(path, c.start);
    EXPECT_EQ(FileLooksLikeMail(path.c_str()), c.mail);
  }
}

// Only a regular file is read: a FIFO would wait for a writer, and a link
// that leads nowhere or a directory is no mail.
TEST(FileLooksLikeMail, ReadsNothingButARegularFile) {
  ScratchDir dir;
  std::string mail = "From: a@example.org\n\nbody\n";
  WriteFile(dir / "real", mail);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(::symlink((dir / "gone").c_str(), (dir / "dangling").c_str()), 0);
  // A link is judged by its target, so this one counts as mail.
  ASSERT_EQ(::symlink((dir / "real").c_str(), (dir / "link").c_str()), 0);
  EXPECT_TRUE(FileLooksLikeMail((dir / "real").c_str()));
  EXPECT_TRUE(FileLooksLikeMail((dir / "link").c_str()));
  EXPECT_FALSE(FileLooksLikeMail((dir / "fifo").c_str()));
  EXPECT_FALSE(FileLooksLikeMail((dir / "dangling").c_str()));
  EXPECT_FALSE(FileLooksLikeMail(dir.path().c_str()));
}

TEST(MailStore, IsAMaildirsCurNewOrTmp) {
  ScratchDir dir;
  // Parents come before their children, as mkdir makes one level only.
  for (const char* sub : {"Maildir", "Maildir/cur", "Maildir/new", "Maildir/tmp", "Maildir/other", "plain",
                          "plain/cur", "half", "half/cur", "half/tmp"})
    ASSERT_EQ(::mkdir((dir / sub).c_str(), 0700), 0) << sub;
  // Neither this name nor its parent suggests a Maildir; only the resolved target does.
  ASSERT_EQ(::symlink((dir / "Maildir/new").c_str(), (dir / "inbox").c_str()), 0);
  EXPECT_TRUE(IsMaildir(dir / "Maildir"));
  EXPECT_FALSE(IsMaildir(dir / "half"));  // no new/
  for (const char* store : {"Maildir/cur", "Maildir/new/", "Maildir/tmp", "inbox", "Maildir/../Maildir/cur"})
    EXPECT_TRUE(IsMailStoreDirectory(dir / store)) << store;
  for (const char* other : {"Maildir", "Maildir/other", "plain/cur", "half/cur", "half/tmp", "plain"})
    EXPECT_FALSE(IsMailStoreDirectory(dir / other)) << other;
  // No such message is created: the directory part alone decides.
  EXPECT_TRUE(IsInMaildir((dir / "Maildir/cur/1703980000.M1P2.host:2,S").c_str()));
  EXPECT_FALSE(IsInMaildir((dir / "plain/cur/17").c_str()));
  // The current directory, as a bare name's directory.
  std::string here = platform::CurrentDirectory();
  // The checks up to the restore are EXPECTs, so a failure there still reaches it.
  ASSERT_TRUE(platform::SetCurrentDirectory((dir / "Maildir/cur").c_str()));
  EXPECT_TRUE(IsMailStoreDirectory(""));
  EXPECT_TRUE(IsInMaildir("17"));
  ASSERT_TRUE(platform::SetCurrentDirectory(here.c_str()));
}

}  // namespace
}  // namespace mail_content_tests
