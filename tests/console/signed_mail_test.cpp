// S/MIME mail through the built program: a signed mail's files come out of
// its signed-data as openssl and Python's email read them; an encrypted,
// damaged or too deeply nested blob is written as it is and said; a
// detached signature is a part like any other. The mails are signed and
// encrypted by openssl in the test (tests/console/smime_mails.py), with a
// key and certificate made for the run.
#include <string>
#include <vector>

#include "tests/console/console_fixture.h"

namespace {

using console_testing::Contains;
using console_testing::Quote;
using testing_support::ListDir;
using testing_support::ReadFile;
using testing_support::RunCommand;

class SignedMailTest : public console_testing::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    mails = home.path() + "/mails/";
    int status = -1;
    std::string made = RunCommand("mkdir -p " + Quote(mails) + " && python3 " +
                                      Quote(std::string(ONDRIX_SOURCE_DIR) + "/tests/console/smime_mails.py") +
                                      " " + Quote(mails) + " 2>&1",
                                  "", &status);
    ASSERT_EQ(status, 0) << "the mails could not be made: " << made;
    outDir = home.path() + "/out/";
  }

  // The program on `inputs` (the mails' names, each NAME.eml), into `outDir`
  // with -d unless `args` say otherwise; `before` goes ahead of the program
  // on its command line (an environment, a wrapper).
  void Run(const std::string& inputs, const std::string& args = "", const std::string& before = "") {
    std::string errFile = home.path() + "/stderr";
    std::string command = InWork() + before + Quote(program) + " " + (args.empty() ? "-d " + Quote(outDir) : args);
    for (std::size_t at = 0, end; at < inputs.size(); at = end + 1) {
      end = inputs.find(' ', at);
      if (end == std::string::npos) end = inputs.size();
      command += " " + Quote(mails + inputs.substr(at, end - at) + ".eml");
    }
    out = RunCommand(command + " </dev/null 2>" + Quote(errFile), "", &exitCode);
    err = ReadFile(errFile);
  }

  // The output directory holds just the files openssl and Python's email
  // read for `mail`, byte for byte.
  void ExpectFilesOf(const std::string& mail) {
    std::string expected = mails + "expected/" + mail + "/";
    std::vector<std::string> names = ListDir(expected);
    ASSERT_FALSE(names.empty()) << mail;
    EXPECT_EQ(ListDir(outDir), names) << mail << ": " << err;
    for (const std::string& name : names)
      EXPECT_TRUE(ReadFile(outDir + name) == ReadFile(expected + name)) << mail << ": " << name;
  }

  std::string mails;
  std::string outDir;
  std::string out;
  std::string err;
};

struct SignedCase {
  const char* mail;
  int exitCode;
  const char* said;  // the message said on standard error about smime.p7m; "" for none
};

// Each mail's files, and what is said about them. Nothing is said of a
// signature, and nothing claims it was checked.
TEST_F(SignedMailTest, EachMailGivesTheFilesItCarries) {
  const SignedCase cases[] = {
      {"signed", 0, ""},     // opaque signed-data, as Outlook and Thunderbird send it
      {"nameless", 0, ""},   // the same without a name: known by its type
      {"forwarded", 0, ""},  // a DER blob of no S/MIME type, and a file behind it
      {"nested8", 0, ""},    // signed eight times over
      {"nested9", 1, "Could not be unpacked; written as it is"},  // once more than is opened
      {"encrypted", 1, "Encrypted; written as it is"},
      {"detached", 0, ""},  // multipart/signed: the parts and the signature as they are
      {"damaged", 1, "Could not be unpacked; written as it is"},  // a blob cut short
  };
  for (const SignedCase& c : cases) {
    RunCommand("rm -rf " + Quote(outDir), "");
    Run(c.mail);
    EXPECT_EQ(exitCode, c.exitCode) << c.mail << ": " << err;
    ExpectFilesOf(c.mail);
    std::string said = c.said[0] == 0 ? "" : "ondrix: " + std::string(c.said) + ": " + outDir + "smime.p7m\n";
    EXPECT_EQ(err, said) << c.mail;
    EXPECT_FALSE(Contains(out + err, "erif")) << c.mail << ": " << out << err;
  }
}

// A signed mail of nothing but text holds no file, as a mail of text alone.
TEST_F(SignedMailTest, ASignedTextHasNoDataToDecode) {
  Run("textonly");
  EXPECT_EQ(exitCode, 1);
  EXPECT_EQ(err, mails + "textonly.eml: No Data to Decode\n");
  EXPECT_TRUE(ListDir(outDir).empty()) << err;
}

// The files of signed mails are numbered across the job as any part's, and
// each is listed as written.
TEST_F(SignedMailTest, FilesAreNumberedAcrossTheJob) {
  Run("signed forwarded");
  EXPECT_EQ(exitCode, 0) << err;
  std::vector<std::string> written = {"minutes.txt", "report (2).pdf", "report.pdf", "Überweisung März (2).txt",
                                      "Überweisung März.txt"};
  EXPECT_EQ(ListDir(outDir), written) << err;
  EXPECT_EQ(out, outDir + "report.pdf\n" + outDir + "Überweisung März.txt\n" + outDir + "report (2).pdf\n" + outDir +
                     "Überweisung März (2).txt\n" + outDir + "minutes.txt\n");
  EXPECT_TRUE(ReadFile(outDir + "report (2).pdf") == ReadFile(mails + "expected/forwarded/report.pdf"));
}

// A listing tells the signed mail's files as a run would write them.
TEST_F(SignedMailTest, AListingTellsTheFilesInside) {
  std::string pdf = std::to_string(ReadFile(mails + "expected/signed/report.pdf").size());
  std::string txt = std::to_string(ReadFile(mails + "expected/signed/Überweisung März.txt").size());
  std::string input = mails + "signed.eml";
  Run("signed", "--list");
  EXPECT_EQ(exitCode, 0) << err;
  EXPECT_EQ(out, input + "\t1\treport.pdf\tapplication/pdf\tbase64\t" + pdf + "\n" + input +
                     "\t2\tÜberweisung März.txt\ttext/plain\tbase64\t" + txt + "\n");
  // The file behind the blob is numbered after the blob's own.
  Run("forwarded", "--list");
  EXPECT_TRUE(Contains(out, "\t3\tminutes.txt\ttext/plain\t")) << out;
  Run("signed", "--list --json");
  EXPECT_TRUE(Contains(out, "\"part\": 2, \"name\": \"Überweisung März.txt\"")) << out;
}

// libcrypto is loaded for a signed mail, and only then (the start-up test
// holds that a plain mail does without it). Without it the blob is written
// as it is and said.
TEST_F(SignedMailTest, LibcryptoIsLoadedForASignedMailAndMayBeMissing) {
  Run("signed", "", "LD_DEBUG=files ");
  EXPECT_TRUE(Contains(err, "file=libcrypto.so.3")) << err;
  Run("encrypted", "", "LD_DEBUG=files ");
  EXPECT_FALSE(Contains(err, "file=libcrypto")) << "an encrypted mail is known without the library";

  // The library's file covered, in a mount namespace of the run's own.
  std::string library = RunCommand("readlink -f \"$(ldconfig -p | awk '$1 == \"libcrypto.so.3\" {print $NF; exit}')\"", "");
  if (!library.empty() && library.back() == '\n') library.pop_back();
  int status = -1;
  RunCommand("unshare -m true 2>/dev/null", "", &status);
  if (status != 0 || library.empty()) GTEST_SKIP() << "no mount namespace to hide libcrypto in (needs root and unshare)";
  RunCommand("rm -rf " + Quote(outDir), "");
  Run("signed", "", "unshare -m sh -c 'mount --bind /dev/null " + library + " && exec \"$0\" \"$@\"' ");
  EXPECT_EQ(exitCode, 1) << err;
  EXPECT_EQ(ListDir(outDir), std::vector<std::string>{"smime.p7m"}) << err;
  EXPECT_EQ(err, "ondrix: Could not be unpacked; written as it is: " + outDir + "smime.p7m\n");
}

}  // namespace
