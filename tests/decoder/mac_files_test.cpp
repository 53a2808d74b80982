// Mac OS files in mails as mail programs send them: BinHex 4.0 (written by
// macutils' binhex) as an attachment in 7bit or Base64 and inside the
// mail's text, AppleDouble pairs and AppleSingle files (mac_mails.py). The
// data fork is written under the Mac OS name; a BinHex file that fails a
// check or is cut short keeps nothing, and the job goes on.
#include <filesystem>

#include "tests/decoder/decoder_test_support.h"

namespace decoder_tests {
namespace {

using Strings = std::vector<std::string>;

// The Mac OS name the BinHex file carries, in Mac OS Roman, and as UTF-8.
const char kMacName[] = "\x8a" "ber Gr\x9f\xa7" "e 2027.txt";
const char kName[] = "\xc3\xa4" "ber Gr\xc3\xbc\xc3\x9f" "e 2027.txt";

class MacFilesTest : public DecodeTest {
 protected:
  void SetUp() override {
    DecodeTest::SetUp();
    appState.longNames = 1;
    if (std::system("command -v binhex >/dev/null") != 0)
      GTEST_SKIP() << "macutils (binhex) is not installed: scripts/deps.sh lists it among the test packages";
    data = testing_support::RandomBytes(3000, 29) + std::string(400, '\x90') + std::string(300, 'x');
    const std::string made = inputs->path() + "/made";
    std::filesystem::create_directories(made);
    testing_support::WriteFile(made + "/" + kMacName, data);
    testing_support::WriteFile(inputs->path() + "/data", data);
    int rc = -1;
    testing_support::RunCommand("cd '" + made + "' && binhex -d * > ../file.hqx", "", &rc);
    ASSERT_EQ(rc, 0);
    std::filesystem::path script = std::filesystem::path(__FILE__).parent_path() / "mac_mails.py";
    testing_support::RunCommand("python3 '" + script.string() + "' '" + inputs->path() + "' '" + inputs->path() +
                                    "/file.hqx' '" + inputs->path() + "/data'",
                                "", &rc);
    ASSERT_EQ(rc, 0);
  }
  std::string data;
};

TEST_F(MacFilesTest, BinHexAttachmentsAndTextsGiveTheDataForkUnderTheMacName) {
  // binhex's file as it stands, in a plain text file.
  std::filesystem::copy_file(*inputs / "file.hqx", *inputs / "file.txt");
  for (const char* mail : {"binhex-7bit.eml", "binhex-base64.eml", "binhex-octet.eml", "binhex-text.eml", "file.txt"}) {
    SCOPED_TRACE(mail);
    RunJob(*inputs / mail);
    EXPECT_TRUE(host->messageBoxes.empty());
    bool attachment = std::string(mail).find("binhex-text") == std::string::npos && std::string(mail) != "file.txt";
    EXPECT_EQ(Listing(), attachment ? (Strings{"after.bin", kName}) : Strings{kName});
    EXPECT_TRUE(Read(kName) == data);
    for (const std::string& name : Listing()) std::filesystem::remove(*dir / name);
  }
}

TEST_F(MacFilesTest, ABinHexFileThatFailsItsCrcOrIsCutKeepsNothingAndTheJobGoesOn) {
  for (const char* mail : {"bad-crc.eml", "cut.eml"}) {
    SCOPED_TRACE(mail);
    host->messageBoxes.clear();
    RunJob(*inputs / mail);
    EXPECT_EQ(Listing(), (Strings{"after.bin"}));
    EXPECT_EQ(BoxTexts(), (Strings{"Unable to Write Output File"}));
    EXPECT_EQ(BoxCaptions(), (Strings{kName}));
    ExpectInputClosed();
    std::filesystem::remove(*dir / "after.bin");
  }
}

TEST_F(MacFilesTest, AppleDoubleWritesTheDataForkAndNotItsHeader) {
  RunJob(*inputs / "appledouble.eml");
  EXPECT_TRUE(host->messageBoxes.empty());
  EXPECT_EQ(Listing(), (Strings{"report.pdf"}));
  EXPECT_TRUE(Read("report.pdf") == data);
}

TEST_F(MacFilesTest, AppleSingleWritesItsDataForkUnderItsRealName) {
  RunJob(*inputs / "applesingle.eml");
  EXPECT_TRUE(host->messageBoxes.empty());
  const std::string name = "R\xc3\xa9sum\xc3\xa9 M\xc3\xa4rz.pdf";
  EXPECT_EQ(Listing(), (Strings{name}));
  EXPECT_TRUE(Read(name) == data);
}

}  // namespace
}  // namespace decoder_tests
