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
