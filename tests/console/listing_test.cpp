// A run with a list mode, in this process with the console host, as the
// command line sets it: --list and --list --json tell every file a mail
// carries (checked against Python's email package) and write nothing, not
// even a temporary file; --json writes the files and tells each one with its
// path in place of the bare path.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "decoder/transfer/transfer.h"
#include "encoder/encoder.h"
#include "tests/console/console_fixture.h"

namespace {

using console_testing::Contains;
using console_testing::Quote;
using shell_testing::Base64Lines;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::WriteFile;

const std::string kScript = std::string(ONDRIX_SOURCE_DIR) + "/tests/console/listing_mails.py";

class ListingTest : public console_testing::ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    WriteSettings("[Options]\nautodecode=1\nlongnames=1\n");
  }
  // The corpus mails in the scratch directory, and a copy of them in mails/.
  void MakeMails() {
    int rc = -1;
    RunCommand("python3 " + Quote(kScript) + " make " + Quote(dir->path()), "", &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(::mkdir(Path("mails").c_str(), 0700), 0);
    for (const char* mail : {"corpus.eml", "outlook.eml"}) WriteFile(Path("mails/") + mail, ReadFile(Path(mail)));
  }
  // Every file under the scratch directory, hidden ones included, with its
  // size.
  std::map<std::string, std::uintmax_t> Snapshot() const {
    std::map<std::string, std::uintmax_t> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir->path()))
      files[entry.path().string()] = entry.is_regular_file() ? entry.file_size() : 0;
    return files;
  }
  // The oracle's verdict on standard output as a listing of `mails`: "" when
  // every record agrees with what email finds.
  std::string Oracle(const char* format, const std::vector<std::string>& mails, const std::string& written = "") {
    std::string command = "python3 " + Quote(kScript) + " check " + format;
    if (!written.empty()) command += " --written " + Quote(written);
    for (const std::string& mail : mails) command += " " + Quote(mail);
    int rc = -1;
    std::string said = RunCommand(command, stdoutText, &rc);
    return rc == 0 ? "" : said + "--- standard output:\n" + stdoutText;
  }
  void SetListMode(WORD mode, WORD only) {
    appState.listMode = mode;
    appState.listOnly = only;
  }
};

struct ListingCase {
  const char* name;
  WORD mode;
  WORD only;
  const char* given;  // the command line: a mail or a folder
  std::vector<std::string> mails;  // the inputs of the job, as it names them
};
void PrintTo(const ListingCase& c, std::ostream* os) { *os << c.name; }

class ListingCaseTest : public ListingTest, public ::testing::WithParamInterface<ListingCase> {};

TEST_P(ListingCaseTest, TellsEveryFileAsEmailFindsItAndWritesNothing) {
  const ListingCase& c = GetParam();
  MakeMails();
  std::map<std::string, std::uintmax_t> before = Snapshot();
  SetListMode(c.mode, c.only);
  Drive("", c.given);
  EXPECT_EQ(exitCode, 0) << stderrText;
  EXPECT_EQ(stderrText, "");
  EXPECT_EQ(Oracle(c.mode == kListJson ? "json" : "text", c.mails), "");
  EXPECT_EQ(Snapshot(), before);
}

const std::vector<std::string> kBoth = {"mails/corpus.eml", "mails/outlook.eml"};

INSTANTIATE_TEST_SUITE_P(
    Listings, ListingCaseTest,
    ::testing::Values(ListingCase{"MailAsText", kListText, 0, "corpus.eml", {"corpus.eml"}},
                      ListingCase{"MailAsJson", kListJson, 1, "corpus.eml", {"corpus.eml"}},
                      ListingCase{"TnefAsText", kListText, 0, "outlook.eml", {"outlook.eml"}},
                      ListingCase{"TnefAsJson", kListJson, 1, "outlook.eml", {"outlook.eml"}},
                      ListingCase{"FolderAsOneJob", kListJson, 1, "mails", kBoth},
                      // A folder job into itself is refused when it writes;
                      // a listing writes nowhere.
                      ListingCase{"CurrentDirectoryAsFolder", kListText, 0, ".", {"./corpus.eml", "./outlook.eml"}}),
    [](const ::testing::TestParamInfo<ListingCase>& info) { return std::string(info.param.name); });

class WrittenCaseTest : public ListingTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(WrittenCaseTest, TellsEachFileWrittenWithItsPathInPlaceOfTheBarePath) {
  MakeMails();
  SetListMode(kListJson, 0);
  Drive("", GetParam());
  EXPECT_EQ(exitCode, 0) << stderrText;
  EXPECT_EQ(Oracle("json", {GetParam()}, platform::CurrentDirectory()), "");
}

INSTANTIATE_TEST_SUITE_P(Writes, WrittenCaseTest, ::testing::Values("corpus.eml", "outlook.eml"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).substr(0, std::string(info.param).find('.'));
                         });

// A mail of one nameless PNG in Base64: named after the mail it is in.
std::string NamelessPictureMail() {
  std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + testing_support::RandomBytes(300, 7);
  return "From: a@example.org\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
         "--b\r\nContent-Type: text/plain\r\n\r\nA picture.\r\n--b\r\nContent-Type: image/png\r\n"
         "Content-Transfer-Encoding: base64\r\n\r\n" + Base64Lines(png) + "--b--\r\n";
}

struct AwkwardName {
  const char* label;
  const char* base;    // the mail's file name without its ".eml"
  const char* parsed;  // input and name as Python's json reads them, in ascii()
  const char* json;    // the input's string in the JSON source
  const char* text;    // the input's field of the text line
};
void PrintTo(const AwkwardName& c, std::ostream* os) { *os << c.label; }

class AwkwardNameTest : public ListingTest, public ::testing::WithParamInterface<AwkwardName> {};

// A text from outside reaches a JSON line as valid UTF-8 without a control
// character, a byte that is not UTF-8 as the text \xNN; a text line keeps its
// fields apart.
TEST_P(AwkwardNameTest, ReachesEachFormatIntact) {
  const AwkwardName& c = GetParam();
  const std::string mail = std::string(c.base) + ".eml";
  WriteFile(Path(mail), NamelessPictureMail());
  SetListMode(kListJson, 1);
  Drive("", mail);
  EXPECT_EQ(exitCode, 0) << stderrText;
  EXPECT_TRUE(Contains(stdoutText, std::string("{\"input\": \"") + c.json + ".eml\", \"part\": 1, \"name\": \"" +
                                       c.json + ".png\", \"type\": \"image/png\""))
      << stdoutText;
  int rc = -1;
  std::string parsed = RunCommand("python3 -c " + Quote("import json, sys\n"
                                                        "for line in sys.stdin.buffer.read().decode('utf-8').splitlines():\n"
                                                        "    r = json.loads(line)\n"
                                                        "    print(ascii(r['input']), ascii(r['name']))\n"),
                                  stdoutText, &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(parsed, "'" + std::string(c.parsed) + ".eml' '" + c.parsed + ".png'\n");
}

TEST_P(AwkwardNameTest, KeepsTheFieldsOfATextLine) {
  const AwkwardName& c = GetParam();
  const std::string mail = std::string(c.base) + ".eml";
  WriteFile(Path(mail), NamelessPictureMail());
  SetListMode(kListText, 0);
  Drive("", mail);
  EXPECT_EQ(exitCode, 0) << stderrText;
  std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + testing_support::RandomBytes(300, 7);
  EXPECT_EQ(stdoutText, std::string(c.text) + ".eml\t1\t" + c.text + ".png\timage/png\tbase64\t" +
                            std::to_string(png.size()) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Names, AwkwardNameTest,
    ::testing::Values(AwkwardName{"Latin1Byte", "b\xe4" "d", "b\\\\xe4d", "b\\\\xe4d", "b\xe4" "d"},
                      AwkwardName{"CutUtf8", "cut\xe2\x82", "cut\\\\xe2\\\\x82", "cut\\\\xe2\\\\x82", "cut\xe2\x82"},
                      AwkwardName{"Overlong", "slash\xc0\xaf", "slash\\\\xc0\\\\xaf", "slash\\\\xc0\\\\xaf",
                                  "slash\xc0\xaf"},
                      AwkwardName{"Tab", "tab\there", "tab\\there", "tab\\there", "tab\\x09here"},
                      AwkwardName{"CarriageReturn", "cr\rhere", "cr\\rhere", "cr\\rhere", "cr\\x0dhere"},
                      AwkwardName{"LineFeed", "lf\nhere", "lf\\nhere", "lf\\nhere", "lf\\x0ahere"},
                      AwkwardName{"Delete", "del\x7f", "del\\x7f", "del\\u007f", "del\x7f"},
                      AwkwardName{"Escape", "esc\x1b[2J", "esc\\x1b[2J", "esc\\u001b[2J", "esc\x1b[2J"},
                      AwkwardName{"Quote", "say \"hi\\", "say \"hi\\\\", "say \\\"hi\\\\", "say \"hi\\"},
                      AwkwardName{"C1", "csi\xc2\x9b", "csi\\x9b", "csi\\u009b", "csi\xc2\x9b"},
                      AwkwardName{"Bidi", "rlo\xe2\x80\xaegpj", "rlo\\u202egpj", "rlo\\u202egpj", "rlo\xe2\x80\xaegpj"},
                      AwkwardName{"Umlaut", "M\xc3\xa4rz", "M\\xe4rz", "M\xc3\xa4rz", "M\xc3\xa4rz"}),
    [](const ::testing::TestParamInfo<AwkwardName>& info) { return std::string(info.param.label); });

// A winmail.dat too big for memory is listed with its size, as it would be
// written, without the scratch file a write spills it into: with no place for
// one, the listing still tells it.
TEST_F(ListingTest, AContainerBeyondMemoryIsCountedWithoutAScratchFile) {
  const std::size_t size = kContainerMemoryLimit + 41;
  std::string body;
  const std::string line = std::string(72, 'A') + "\r\n";  // 54 zero bytes
  body.reserve((size / 54 + 1) * line.size());
  for (std::size_t i = 0; i < size / 54; ++i) body += line;
  body += Base64Lines(std::string(size % 54, '\0'));
  WriteFile(Path("big.eml"),
            "From: a@example.org\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
            "--b\r\nContent-Type: text/plain\r\n\r\nSee the attachment.\r\n--b\r\n"
            "Content-Type: application/ms-tnef; name=\"winmail.dat\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
                body + "--b--\r\n");
  body = std::string();
  const char* tmp = std::getenv("TMPDIR");
  std::string saved = tmp != nullptr ? tmp : "";
  ::setenv("TMPDIR", Path("missing").c_str(), 1);
  SetListMode(kListJson, 1);
  Drive("", "big.eml");
  if (tmp != nullptr) ::setenv("TMPDIR", saved.c_str(), 1);
  else ::unsetenv("TMPDIR");
  EXPECT_EQ(stdoutText, "{\"input\": \"big.eml\", \"part\": 1, \"name\": \"winmail.dat\", \"type\": "
                        "\"application/ms-tnef\", \"encoding\": \"base64\", \"size\": " + std::to_string(size) +
                        ", \"container\": null, \"action\": \"decode\"}\n");
  // Its files cannot be read out, as a write would say on standard error.
  EXPECT_EQ(exitCode, 1);
  EXPECT_EQ(testing_support::ListDir(dir->path()), (std::vector<std::string>{"big.eml"}));
}

// An input that is encoded is listed as the file the encoder writes: its
// name, the media type of its header, and its size, which the real encode
// then writes, for every length of the last line and group.
TEST_F(ListingTest, AnInputToEncodeIsListedAsTheFileTheEncoderWrites) {
  MakeMainWindow();
  for (std::size_t n : {0, 1, 2, 3, 53, 54, 55, 107, 108, 109, 4000}) {
    WriteFile(Path("PHOTO.JPG"), testing_support::RandomBytes(n, static_cast<unsigned>(n)));
    SetListMode(kListJson, 1);
    host->dataLines.clear();
    EncodeAndTell("PHOTO.JPG");
    SetListMode(kListNone, 0);
    ASSERT_FALSE(testing_support::Exists(Path("PHOTO.B64"))) << n;
    ASSERT_TRUE(EncodeFile("PHOTO.JPG"));
    std::string size = std::to_string(ReadFile(Path("PHOTO.B64")).size());
    EXPECT_EQ(host->dataLines, (std::vector<std::string>{
                                   "{\"input\": \"PHOTO.JPG\", \"part\": 1, \"name\": \"PHOTO.B64\", \"type\": "
                                   "\"image/jpeg\", \"encoding\": \"base64\", \"size\": " + size +
                                   ", \"container\": null, \"action\": \"encode\"}"}))
        << n;
    std::remove(Path("PHOTO.B64").c_str());
  }
}

TEST_F(ListingTest, AnEncodedFileWrittenIsToldWithItsPath) {
  WriteFile(Path("notes.txt.gz"), testing_support::RandomBytes(1000, 3));
  SetListMode(kListJson, 0);
  Drive("", "notes.txt.gz");
  EXPECT_EQ(exitCode, 0) << stderrText;
  std::string size = std::to_string(ReadFile(Path("notes.txt.B64")).size());
  EXPECT_EQ(stdoutText, "{\"input\": \"notes.txt.gz\", \"part\": 1, \"name\": \"notes.txt.B64\", \"type\": "
                        "\"application/octet-stream\", \"encoding\": \"base64\", \"size\": " + size +
                        ", \"container\": null, \"action\": \"encode\", \"path\": \"" +
                        platform::CurrentDirectory() + "/notes.txt.B64\"}\n");
}

}  // namespace
