// Outlook .msg files through the built program: given as inputs, attached
// to mails as Outlook and Python's email package attach them, damaged, and
// on a machine without the compound-file library; the files it writes
// compared with the generator's (tests/decoder/fixtures/make_msg_corpus.py)
// and with msgconvert's.
#include <sys/stat.h>

#include <algorithm>
#include <sstream>

#include "tests/console/console_fixture.h"

namespace {

using console_testing::Contains;
using console_testing::Quote;
using testing_support::ListDir;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::WriteFile;

const std::string kFixtures = std::string(ONDRIX_SOURCE_DIR) + "/tests/decoder/fixtures";

// The files of message.msg, in its order.
const std::vector<std::string> kMessageFiles = {"Quarterly report 2026.pdf", "Überweisung März.txt", "NOTES.TXT",
                                                "logo.png", "figures 2026.csv"};

class OutlookMsgTest : public console_testing::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    corpus = home.path() + "/corpus/";
    int rc = -1;
    RunCommand("python3 " + Quote(kFixtures + "/make_msg_corpus.py") + " " + Quote(corpus), "", &rc);
    ASSERT_EQ(rc, 0) << "make_msg_corpus.py failed";
    outDir = home.path() + "/out/";
    ASSERT_EQ(::mkdir(outDir.c_str(), 0700), 0);
  }
  // Runs the program on `args` in the work directory, writing into outDir,
  // with `env` before it; `out` and `err` what it said.
  void Run(const std::string& args, const std::string& env = "") {
    std::string errFile = home.path() + "/stderr";
    out = RunCommand(InWork() + env + Quote(program) + " -d " + Quote(outDir) + " " + args + " 2>" + Quote(errFile) +
                         " </dev/null",
                     "", &exitCode);
    err = ReadFile(errFile);
  }
  // A corpus file copied into the work directory under `name`.
  std::string Input(const std::string& corpusName, const std::string& name) {
    WriteFile(work + name, ReadFile(corpus + corpusName));
    return Quote(name);
  }
  // The paths of `names` in outDir, one a line, as standard output lists them.
  std::string Listed(const std::vector<std::string>& names) {
    std::string lines;
    for (const std::string& name : names) lines += outDir + name + "\n";
    return lines;
  }
  // What the generator put into message.msg, as written.
  void ExpectMessageFiles(const std::string& what) {
    for (std::size_t i = 0; i < kMessageFiles.size(); ++i)
      EXPECT_TRUE(ReadFile(outDir + kMessageFiles[i]) == ReadFile(corpus + "expected/message.msg." + std::to_string(i)))
          << what << ": " << kMessageFiles[i];
  }

  std::string corpus;
  std::string outDir;
  std::string out;
  std::string err;
};

// Two long names (one not ASCII), an 8-bit short name, an inline image and
// an attached message's file, whatever the name of the input: the
// compound file's content is what counts.
TEST_F(OutlookMsgTest, AnInputMsgIsUnpackedIntoItsAttachments) {
  for (const char* name : {"Quarterly figures.msg", "saved.txt"}) {
    testing_support::ScratchDir fresh;
    outDir = fresh.path() + "/";
    Run(Input("message.msg", name));
    EXPECT_EQ(exitCode, 0) << name << ": " << err;
    EXPECT_EQ(err, "") << name;
    EXPECT_EQ(out, Listed(kMessageFiles)) << name;
    ExpectMessageFiles(name);
  }
}

TEST_F(OutlookMsgTest, TheFilesWrittenAreThoseMsgconvertFinds) {
  if (!testing_support::Exists("/usr/bin/msgconvert"))
    GTEST_SKIP() << "no msgconvert (Debian's libemail-outlook-message-perl)";
  for (const char* msg : {"message.msg", "nameless.msg"}) {
    testing_support::ScratchDir fresh;
    outDir = fresh.path() + "/";
    Run(Input(msg, msg));
    EXPECT_EQ(exitCode, 0) << msg << ": " << err;
    int rc = -1;
    std::string said = RunCommand("python3 " + Quote(kFixtures + "/msg_oracle.py") + " " + Quote(corpus + msg) + " " +
                                      Quote(outDir) + " 2>/dev/null",
                                  "", &rc);
    EXPECT_EQ(rc, 0) << msg << ": " << said;
    EXPECT_EQ(said, "same\n") << msg;
  }
}

// A .msg attached as Outlook's type, or only by its name, gives its files;
// another compound file attached is a file as it is, and a damaged .msg is
// written as it is with one line on standard error.
TEST_F(OutlookMsgTest, AMsgAttachedToAMailIsUnpacked) {
  struct Case {
    const char* mail;
    std::vector<std::string> written;
    int exit;
    std::string said;
    const char* asItIs;  // the corpus file the one file written is, byte for byte
  } cases[] = {
      {"forwarded.eml", kMessageFiles, 0, "", nullptr},
      {"by_name.eml", kMessageFiles, 0, "", nullptr},
      {"doc_attached.eml", {"minutes.doc"}, 0, "", "word.doc"},
      {"damaged_attached.eml", {"Broken.msg"}, 1, "Could not be unpacked; written as it is: ", "damaged.msg"},
  };
  for (const Case& c : cases) {
    testing_support::ScratchDir fresh;
    outDir = fresh.path() + "/";
    Run(Input(c.mail, c.mail));
    EXPECT_EQ(exitCode, c.exit) << c.mail << ": " << err;
    EXPECT_EQ(out, Listed(c.written)) << c.mail;
    EXPECT_EQ(err, c.said.empty() ? "" : "ondrix: " + c.said + outDir + c.written[0] + "\n") << c.mail;
    if (c.asItIs == nullptr) {
      ExpectMessageFiles(c.mail);
    } else {
      EXPECT_TRUE(ReadFile(outDir + c.written[0]) == ReadFile(corpus + c.asItIs)) << c.mail;
    }
  }
}

// A listing tells each file with the .msg it comes out of.
TEST_F(OutlookMsgTest, AListingNamesTheMsgAsTheContainer) {
  Input("forwarded.eml", "forwarded.eml");
  out = RunCommand(InWork() + Quote(program) + " --list --json forwarded.eml </dev/null", "", &exitCode);
  EXPECT_EQ(exitCode, 0);
  std::istringstream lines(out);
  std::string line;
  std::size_t n = 0;
  while (std::getline(lines, line)) {
    ASSERT_LT(n, kMessageFiles.size()) << out;
    EXPECT_TRUE(Contains(line, "\"name\": \"" + kMessageFiles[n] + "\"")) << line;
    EXPECT_TRUE(Contains(line, "\"container\": \"Quarterly figures.msg\"")) << line;
    ++n;
  }
  EXPECT_EQ(n, kMessageFiles.size()) << out;
  EXPECT_EQ(ListDir(outDir), std::vector<std::string>{});
}

// Inputs that are no readable message: a damaged .msg and one cut short are
// written as they are under their own names, said on standard error; a
// Word document is encoded, as any file that is no mail; a message with
// nothing attached has no data to decode. A message cut short in an
// attachment's data gives the others, and that one is said and not kept.
TEST_F(OutlookMsgTest, AnInputThatIsNoReadableMessage) {
  struct Case {
    const char* file;
    std::vector<std::string> written;
    int exit;
    std::string said;
  } cases[] = {
      {"damaged.msg", {"damaged.msg"}, 1, "ondrix: Could not be unpacked; written as it is: "},
      {"cut.msg", {"cut.msg"}, 1, "ondrix: Could not be unpacked; written as it is: "},
      {"word.doc", {"word.B64"}, 0, ""},
      {"textonly.msg", {}, 1, "textonly.msg: No Data to Decode\n"},
      {"cut_data.msg", {"Überweisung März.txt", "NOTES.TXT", "logo.png", "figures 2026.csv"}, 1, ""},
  };
  for (const Case& c : cases) {
    testing_support::ScratchDir fresh;
    outDir = fresh.path() + "/";
    Run(Input(c.file, c.file));
    EXPECT_EQ(exitCode, c.exit) << c.file << ": " << err;
    EXPECT_EQ(out, Listed(c.written)) << c.file;
    std::vector<std::string> sorted = c.written;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(ListDir(outDir), sorted) << c.file;
    const bool asItIs = c.exit == 1 && c.written.size() == 1;
    std::string said = c.said;
    if (asItIs) said += outDir + c.written[0] + "\n";
    if (c.said.empty() && c.exit == 1) said = outDir + "Quarterly report 2026.pdf: Unable to Write Output File\n";
    EXPECT_EQ(err, said) << c.file;
    if (asItIs) {
      EXPECT_TRUE(ReadFile(outDir + c.written[0]) == ReadFile(corpus + c.file)) << c.file;
    }
  }
}

// Without the compound-file library (a file in its place that no loader
// takes) a .msg is written as it is, said once; with it, the library is
// loaded for a .msg, which the start-up test's trace sees.
TEST_F(OutlookMsgTest, WithoutTheLibraryAMsgIsWrittenAsItIs) {
  std::string fakeDir = home.path() + "/lib";
  ASSERT_EQ(::mkdir(fakeDir.c_str(), 0700), 0);
  WriteFile(fakeDir + "/libgsf-1.so.114", "not a library");
  Run(Input("message.msg", "message.msg"), "LD_LIBRARY_PATH=" + Quote(fakeDir) + " ");
  EXPECT_EQ(exitCode, 1);
  EXPECT_EQ(out, Listed({"message.msg"}));
  EXPECT_EQ(err, "ondrix: Could not be unpacked without libgsf (libgsf-1-114); written as it is: " + outDir +
                     "message.msg\n");
  EXPECT_TRUE(ReadFile(outDir + "message.msg") == ReadFile(corpus + "message.msg"));

  testing_support::ScratchDir fresh;
  outDir = fresh.path() + "/";
  Run("message.msg", "LD_DEBUG=files ");
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(Contains(err, "file=libgsf-1.so.114")) << err;
}

}  // namespace
