// The .msg reader over files fixtures/make_msg_corpus.py writes from the
// published compound-file and message formats: each file's attachments
// against the generator's own, compound files that hold no message, and
// the files cut short anywhere.
#include <filesystem>
#include <map>
#include <sstream>

#include "decoder/transfer/outlook_msg.h"
#include "tests/decoder/decoder_test_support.h"

namespace decoder_tests {
namespace {

const std::string& FixtureDir() {
  static const std::string dir = (std::filesystem::path(__FILE__).parent_path() / "fixtures").string();
  return dir;
}

struct Expected {
  std::string name;
  std::string data;
};

// make_msg_corpus.py's files, made once for the test program.
class MsgCorpus {
 public:
  static const MsgCorpus& Get() {
    static const MsgCorpus corpus;
    return corpus;
  }
  bool made() const { return rc_ == 0; }
  std::string File(const std::string& name) const { return testing_support::ReadFile(dir_ / name); }
  // The files the generator put into `msg`, in order.
  std::vector<Expected> FilesOf(const std::string& msg) const {
    std::vector<Expected> files;
    std::istringstream lines(testing_support::ReadFile(dir_ / "expected.txt"));
    std::string line;
    while (std::getline(lines, line)) {
      std::size_t tab1 = line.find('\t');
      std::size_t tab2 = line.find('\t', tab1 + 1);
      if (tab2 == std::string::npos || line.substr(0, tab1) != msg) continue;
      std::string number = line.substr(tab1 + 1, tab2 - tab1 - 1);
      files.push_back({line.substr(tab2 + 1), testing_support::ReadFile(dir_.path() + "/expected/" + msg + "." + number)});
    }
    return files;
  }

 private:
  MsgCorpus() {
    testing_support::RunCommand("cd '" + FixtureDir() + "' && python3 make_msg_corpus.py '" + dir_.path() + "'", "",
                                &rc_);
  }
  testing_support::ScratchDir dir_;
  int rc_ = -1;
};

MsgResult Read(const std::string& bytes, std::vector<TnefFile>& files) {
  return MsgAttachments(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), files);
}

class MsgReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(MsgCorpus::Get().made()) << "make_msg_corpus.py failed";
    std::vector<TnefFile> files;
    if (Read("", files) == MsgResult::kNoLibrary) GTEST_SKIP() << "libgsf-1.so.114 (Debian's libgsf-1-114) is missing";
  }
};

// Long names (UTF-16, one not ASCII), an 8-bit short name alone, an inline
// image, an attached message's own file, a nameless file; and attached
// messages eight levels deep, no deeper.
TEST_F(MsgReaderTest, GivesEveryAttachmentUnderItsName) {
  for (const char* msg : {"message.msg", "nameless.msg", "nested.msg"}) {
    std::vector<TnefFile> files;
    EXPECT_EQ(Read(MsgCorpus::Get().File(msg), files), MsgResult::kFiles) << msg;
    std::vector<Expected> expected = MsgCorpus::Get().FilesOf(msg);
    ASSERT_FALSE(expected.empty()) << msg;
    ASSERT_EQ(files.size(), expected.size()) << msg;
    for (std::size_t i = 0; i < files.size(); ++i) {
      EXPECT_EQ(files[i].name, expected[i].name) << msg << " #" << i;
      EXPECT_TRUE(files[i].data == expected[i].data) << msg << " #" << i << ": " << files[i].data.size() << " bytes";
      EXPECT_TRUE(files[i].whole) << msg << " #" << i;
    }
  }
}

TEST_F(MsgReaderTest, TellsAFileThatHoldsNoMessage) {
  const std::string message = MsgCorpus::Get().File("message.msg");
  struct Case {
    const char* what;
    std::string bytes;
    MsgResult result;
  } cases[] = {
      {"a message without attachments", MsgCorpus::Get().File("textonly.msg"), MsgResult::kNoFiles},
      {"a Word document's compound file", MsgCorpus::Get().File("word.doc"), MsgResult::kUnreadable},
      {"its FAT overwritten", MsgCorpus::Get().File("damaged.msg"), MsgResult::kUnreadable},
      {"cut short in its directory", MsgCorpus::Get().File("cut.msg"), MsgResult::kUnreadable},
      {"the signature alone", message.substr(0, 8), MsgResult::kUnreadable},
      {"no byte", "", MsgResult::kUnreadable},
      {"a mail", "From: a@example.org\r\n\r\ntext\r\n", MsgResult::kUnreadable},
  };
  for (const Case& c : cases) {
    std::vector<TnefFile> files;
    EXPECT_EQ(Read(c.bytes, files), c.result) << c.what;
    EXPECT_TRUE(files.empty()) << c.what;
  }
}

// Cut anywhere, a file gives each attachment it still has whole, byte for
// byte, and one it has lost the end of without its bytes, not whole (its
// name lost too when the mini stream that held it is cut).
TEST_F(MsgReaderTest, ACutFileGivesNoBytesOfAFileNotAllThere) {
  const std::string message = MsgCorpus::Get().File("message.msg");
  std::vector<Expected> expected = MsgCorpus::Get().FilesOf("message.msg");
  std::size_t cutFiles = 0;
  for (std::size_t size = 0; size < message.size(); size += size < 1024 ? 61 : 509) {
    std::vector<TnefFile> files;
    Read(message.substr(0, size), files);
    for (const TnefFile& file : files) {
      bool known = false;
      for (const Expected& e : expected)
        known = known || (file.whole ? e.name == file.name && e.data == file.data
                                     : (file.name.empty() || e.name == file.name) && file.data.empty());
      EXPECT_TRUE(known) << "cut at " << size << ": " << file.name << ", " << file.data.size() << " bytes";
      if (!file.whole) ++cutFiles;
    }
  }
  EXPECT_GT(cutFiles, 0u) << "no cut reached an attachment's data";
}

// A damaged file whose attachments all read the same sectors: their bytes
// together are held to the file's size, and those beyond it are not whole.
TEST_F(MsgReaderTest, AttachmentsSharingTheirBytesComeToNoMoreThanTheFile) {
  const std::string shared = MsgCorpus::Get().File("shared.msg");
  const std::string report = MsgCorpus::Get().FilesOf("message.msg")[0].data;
  std::vector<TnefFile> files;
  EXPECT_EQ(Read(shared, files), MsgResult::kFiles);
  ASSERT_EQ(files.size(), 5u);
  std::size_t total = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    // 9,000 bytes each, in a file of 23,040: two fit.
    EXPECT_EQ(files[i].whole, i < 2) << i;
    EXPECT_TRUE(files[i].whole ? files[i].data == report : files[i].data.empty()) << i;
    total += files[i].data.size();
  }
  EXPECT_LE(total, shared.size());
}

}  // namespace
}  // namespace decoder_tests
