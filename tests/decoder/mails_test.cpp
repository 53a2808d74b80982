// Saved mails as common mail programs write them: every attachment comes out
// byte for byte under its name, and nothing else is written.
#include <algorithm>
#include <filesystem>

#include "decoder/decoder.h"
#include "core/helpers.h"
#include "tests/decoder/decoder_test_support.h"

namespace decoder_tests {
namespace {

using Strings = std::vector<std::string>;

struct MailCase {
  const char* mail;
  Strings attachments;  // the fixtures they must equal, in the order of the mail
  bool lfOnly = false;  // convert the fixture's CR LF to LF first
};

const MailCase kMails[] = {
    // multipart/alternative inside multipart/mixed; a folded file name and
    // Content-Transfer-Encoding after Content-Disposition; a name folded
    // right after "name=".
    {"thunderbird.eml", {"photo.png", "quarterl.pdf"}},
    {"thunderbird.eml", {"photo.png", "quarterl.pdf"}, true},
    // Tab-folded parameters, Content-Description and Content-ID around
    // Content-Disposition.
    {"outlook.eml", {"logo.gif", "data.zip"}},
    // Saved with LF line ends; Content-Disposition first, an unquoted name.
    {"apple_mail_lf.eml", {"sound.wav", "chart.bmp"}},
    // More than 100 header lines before the first attachment; Content-ID and
    // X-Attachment-Id after Content-Transfer-Encoding.
    {"gmail_long_headers.eml", {"invoice.pdf", "picture.jpg"}},
};

class DecodeMailTest : public DecodeTest {
 protected:
  void ExpectAttachments(const MailCase& m, const std::string& where) {
    Strings names = m.attachments;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(testing_support::ListDir(where), names);
    for (const std::string& a : m.attachments)
      EXPECT_TRUE(testing_support::ReadFile(where + "/" + a) == Fixture(a)) << a << " differs";
  }
  std::string Mail(const MailCase& m) {
    std::string text = Fixture(m.mail);
    return m.lfOnly ? ToLf(text) : text;
  }
};

TEST_F(DecodeMailTest, EveryAttachmentComesOutUnderItsName) {
  for (const MailCase& m : kMails) {
    SCOPED_TRACE(std::string(m.mail) + (m.lfOnly ? " (LF)" : ""));
    testing_support::ScratchDir here;
    platform::SetCurrentDirectory(here.path().c_str());
    host->titles.clear();
    std::string input = Put(m.mail, Mail(m));
    EXPECT_EQ(RunJob(input), static_cast<int>(m.attachments.size()) + 1);
    ExpectAttachments(m, here.path());
    EXPECT_TRUE(host->messageBoxes.empty());
    EXPECT_EQ(appState.inputDone, 1);
    EXPECT_EQ(appState.jobBusy, 0);
    EXPECT_EQ(appState.inputOpen, 0);
    Strings titles;
    for (std::size_t i = 0; i < m.attachments.size(); ++i) {
      titles.push_back(std::string("decoding ") + m.mail);
      titles.push_back("Ondrix");
    }
    titles.push_back("Ondrix");  // the end of the input
    EXPECT_EQ(host->titles, titles);
    platform::SetCurrentDirectory(dir->path().c_str());
  }
}

TEST_F(DecodeMailTest, SaveAsOffersEachNameAndTheOutputDirectoryIsUsed) {
  testing_support::ScratchDir out;
  CopyText(appState.decOutputDir, out.path().c_str(), kDirSize);
  appState.decOutputDirEmpty = 0;
  appState.autoDecode = 0;
  for (const MailCase& m : kMails) {
    if (m.lfOnly) continue;
    SCOPED_TRACE(m.mail);
    host->fileDialogs.clear();
    for (const std::string& a : m.attachments) host->AnswerFileDialog(out / a);
    RunJob(Put(m.mail, Mail(m)));
    ASSERT_EQ(host->fileDialogs.size(), m.attachments.size());
    for (std::size_t i = 0; i < m.attachments.size(); ++i) {
      EXPECT_EQ(host->fileDialogs[i].file, out / m.attachments[i]);
      EXPECT_EQ(host->fileDialogs[i].nFilterIndex, 0u);
    }
    ExpectAttachments(m, out.path());
    for (const std::string& a : m.attachments) std::filesystem::remove(out / a);
  }
  EXPECT_TRUE(host->messageBoxes.empty());
  EXPECT_TRUE(Listing().empty());
}

TEST_F(DecodeMailTest, NamesFromTheMailNeverLeaveTheOutputDirectory) {
  testing_support::ScratchDir root;
  std::filesystem::create_directories(root / "a/b/out");
  std::string out = root / "a/b/out";
  platform::SetCurrentDirectory(out.c_str());
  std::string input = Put("hostile.eml", Fixture("hostile_names.eml"));
  RunJob(input);
  // "../../escape.sh", "/tmp/abs.bin", "..\\win.ini" (a quoted backslash);
  // the leading dots become '-', ".." gives no name, and its part is left
  // undecoded.
  EXPECT_EQ(testing_support::ListDir(out), (Strings{"-.-.", "-.-w", "-tmp-abs.bin"}));
  EXPECT_EQ(testing_support::ReadFile(out + "/-.-."), "#!/bin/sh\necho pwned\n");
  EXPECT_EQ(testing_support::ReadFile(out + "/-tmp-abs.bin"), std::string("\0\1\2absolute", 11));
  EXPECT_EQ(testing_support::ReadFile(out + "/-.-w"), "[windows]\r\n");
  EXPECT_EQ(testing_support::ListDir(root.path()), (Strings{"a"}));
  EXPECT_EQ(testing_support::ListDir(root / "a"), (Strings{"b"}));
  EXPECT_EQ(testing_support::ListDir(root / "a/b"), (Strings{"out"}));
  EXPECT_EQ(testing_support::ListDir(inputs->path()), (Strings{"hostile.eml"}));
  EXPECT_TRUE(host->messageBoxes.empty());

  // The Save As dialog already proposes the safe name.
  appState.autoDecode = 0;
  host->AnswerFileDialog("first");
  RunJob(input);
  ASSERT_FALSE(host->fileDialogs.empty());
  EXPECT_EQ(host->fileDialogs[0].file, "-.-.");
  platform::SetCurrentDirectory(dir->path().c_str());
}

TEST_F(DecodeMailTest, ManyNamelessPartsAreSearchedOnce) {
  // 20,000 parts without a name, each found by its signature, in an input
  // several times the size of the stream's buffer: the name search that met
  // the end of the input is not run again for each part, so the input is
  // read from the disk about once, not once per part.
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "/9j/4AAQ-" + std::string(40, 'x') + "\r\n";
  std::string input = Put("many.txt", text);
  auto readBytes = [] {
    std::string io = testing_support::ReadFile("/proc/self/io");
    return std::stoull(io.substr(io.find("rchar: ") + 7));
  };
  unsigned long long before = readBytes();
  EXPECT_EQ(RunJob(input), 20001);
  unsigned long long read = readBytes() - before;
  EXPECT_LT(read, 4 * text.size());
  EXPECT_EQ(testing_support::ReadFile(*inputs / "many.jpg"), Base64Decode("/9j/4AAQ"));
  EXPECT_TRUE(host->messageBoxes.empty());
}

}  // namespace
}  // namespace decoder_tests
