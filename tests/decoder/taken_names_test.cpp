// What stood at a part's name before the job: a file of the user's is
// replaced without a word, as is a link (never written through); a
// directory or the input's own file refuses the part with the message of an
// output that cannot be opened, and the input is given up there, whether the
// part's body was sound or not. The numbering of names looks only at the
// job's own outputs, so none of this changes a name.
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "decoder/transfer/crc32.h"
#include "tests/decoder/decoder_test_support.h"

namespace decoder_tests {
namespace {

using Strings = std::vector<std::string>;

// A mail as Thunderbird writes one with two attachments: a text part, then
// each file in Base64 lines of 72.
std::string TwoAttachments(const std::string& first, const std::string& second) {
  std::string mail =
      "From: Ann <ann@example.org>\r\nTo: bob@example.org\r\nSubject: files\r\nMIME-Version: 1.0\r\n"
      "Content-Type: multipart/mixed;\r\n boundary=\"------------a1b2c3\"\r\n\r\n"
      "This is a multi-part message in MIME format.\r\n--------------a1b2c3\r\n"
      "Content-Type: text/plain; charset=UTF-8; format=flowed\r\nContent-Transfer-Encoding: 7bit\r\n\r\n"
      "Here they are.\r\n\r\n";
  const std::pair<const char*, const std::string*> files[] = {{"a.bin", &first}, {"b.bin", &second}};
  for (const auto& [name, bytes] : files)
    mail += std::string("--------------a1b2c3\r\nContent-Type: application/octet-stream; name=\"") + name +
            "\"\r\nContent-Disposition: attachment; filename=\"" + name +
            "\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + Base64(*bytes, 72);
  return mail + "\r\n--------------a1b2c3--\r\n";
}

// Two yEnc files in one post as newsreaders write them; the first one's
// CRC-32 disagrees with its bytes when `firstSound` is false.
std::string TwoYencFiles(const std::string& first, const std::string& second, bool firstSound) {
  auto block = [](const char* name, const std::string& bytes, bool sound) {
    std::string data;
    // The bytes are chosen so that none needs an escape: each is 42 less
    // than its character.
    for (char b : bytes) data += static_cast<char>(static_cast<unsigned char>(b) + 42);
    std::uint32_t crc = Crc32(0, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    char end[64];
    std::snprintf(end, sizeof end, "=yend size=%zu crc32=%08x\r\n", bytes.size(), sound ? crc : crc ^ 1u);
    return "=ybegin line=128 size=" + std::to_string(bytes.size()) + " name=" + name + "\r\n" + data + "\r\n" + end;
  };
  return "From: Ann <ann@example.org>\r\nNewsgroups: alt.binaries.test\r\nSubject: files\r\n\r\n" +
         block("a.bin", first, firstSound) + block("b.bin", second, true);
}

enum class Standing { kNothing, kFile, kLinkToAFile, kDirectory, kTheInput };

struct TakenCase {
  const char* label;
  Standing standing;
  bool yenc;
  bool firstSound;
  Strings messages;  // shown, each with its part's name as caption
  bool secondWritten;
  // The system's reason of each message: the kernel's for a directory at
  // the name, none for the input's name or a damaged file.
  std::vector<int> reasons = std::vector<int>(messages.size(), 0);
};

const TakenCase kTakenCases[] = {
    {"Free", Standing::kNothing, false, true, {}, true},
    {"AFileOfTheUsers", Standing::kFile, false, true, {}, true},
    {"ALinkToAFile", Standing::kLinkToAFile, false, true, {}, true},
    {"ADirectory", Standing::kDirectory, false, true, {"Unable to Open Output File"}, false, {EISDIR}},
    {"TheInput", Standing::kTheInput, false, true, {"Unable to Overwrite Input File"}, false},
    {"YencFree", Standing::kNothing, true, true, {}, true},
    {"YencADirectory", Standing::kDirectory, true, true, {"Unable to Open Output File"}, false, {EISDIR}},
    // A damaged file is dropped; the job goes on to the next one, unless
    // its name refused it anyway.
    {"DamagedYencFree", Standing::kNothing, true, false, {"Unable to Write Output File"}, true},
    {"DamagedYencADirectory", Standing::kDirectory, true, false, {"Unable to Open Output File"}, false, {EISDIR}},
    {"DamagedYencTheInput", Standing::kTheInput, true, false, {"Unable to Overwrite Input File"}, false},
};

class TakenNamesTest : public DecodeTest {};

TEST_F(TakenNamesTest, WhatStoodAtAPartsNameIsReplacedOrRefusesThePart) {
  // Bytes from 0x20 to 0x7f: none of their yEnc characters needs an escape.
  std::string first, second;
  for (int i = 0; i < 3000; ++i) first += static_cast<char>(0x20 + (i * 7) % 0x60);
  for (int i = 0; i < 500; ++i) second += static_cast<char>(0x20 + (i * 13) % 0x60);
  const std::string elsewhere = *inputs / "elsewhere";
  for (const TakenCase& c : kTakenCases) {
    SCOPED_TRACE(c.label);
    std::string mail = c.yenc ? TwoYencFiles(first, second, c.firstSound) : TwoAttachments(first, second);
    std::string input = Put("mail.txt", mail);
    if (!c.yenc) {
      // The oracle reads the same two files from the mail.
      std::vector<std::vector<OraclePart>> python = PythonParts({input});
      ASSERT_EQ(python.size(), 1u);
      ASSERT_EQ(python[0].size(), 3u);
      ASSERT_EQ(python[0][1].name, "a.bin");
      ASSERT_EQ(python[0][1].body, first);
      ASSERT_EQ(python[0][2].body, second);
    }
    testing_support::WriteFile(elsewhere, "the user's own file");
    const std::string target = *dir / "a.bin";
    switch (c.standing) {
      case Standing::kNothing:
        break;
      case Standing::kFile:
        testing_support::WriteFile(target, "old");
        ASSERT_EQ(::chmod(target.c_str(), 0755), 0);
        break;
      case Standing::kLinkToAFile:
        ASSERT_EQ(::symlink(elsewhere.c_str(), target.c_str()), 0);
        break;
      case Standing::kDirectory:
        ASSERT_TRUE(std::filesystem::create_directory(target));
        testing_support::WriteFile(target + "/inside", "kept");
        break;
      case Standing::kTheInput:
        ASSERT_EQ(::link(input.c_str(), target.c_str()), 0);
        break;
    }
    host->messageBoxes.clear();
    appState.autoClose = 2;
    mode_t saved = ::umask(022);
    RunJob(input);
    ::umask(saved);

    EXPECT_EQ(BoxTexts(), c.messages);
    EXPECT_EQ(BoxCaptions(), Strings(c.messages.size(), "a.bin"));
    EXPECT_EQ(BoxReasons(), c.reasons);
    ExpectInputClosed();
    EXPECT_EQ(testing_support::ReadFile(input), mail);
    EXPECT_EQ(testing_support::ReadFile(elsewhere), "the user's own file");
    struct stat st;
    bool firstWritten = c.messages.empty();
    if (firstWritten) {
      ASSERT_EQ(::lstat(target.c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_mode & 07777, 0644u);
      EXPECT_EQ(Read("a.bin"), first);
    } else if (c.standing == Standing::kDirectory) {
      EXPECT_EQ(testing_support::ListDir(target), Strings{"inside"});
    }
    if (c.secondWritten) {
      EXPECT_EQ(Read("b.bin"), second);
    }
    Strings listing;
    if (firstWritten || c.standing != Standing::kNothing) listing.push_back("a.bin");
    if (c.secondWritten) listing.push_back("b.bin");
    EXPECT_EQ(Listing(), listing);
    std::filesystem::remove_all(target);
    std::filesystem::remove(*dir / "b.bin");
  }
}

}  // namespace
}  // namespace decoder_tests
