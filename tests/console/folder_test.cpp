// Folders of mail given to the built program: a Maildir, an MH folder and a
// directory of saved mails, written by Python's mailbox and email packages,
// decoded as one job each; every attachment comes out under a name of its
// own in the current directory, nothing is written into the folder, and the
// exit status tells whether every mail was read.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "tests/console/console_fixture.h"

namespace {

using console_testing::Contains;
using console_testing::Quote;
using testing_support::Exists;
using testing_support::ListDir;
using testing_support::RandomBytes;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::WriteFile;

const std::string kScript = std::string(ONDRIX_SOURCE_DIR) + "/tests/console/mail_folders.py";

class FolderTest : public console_testing::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    if (HasFatalFailure()) return;  // no work directory to write the folders in
    int rc = -1;
    RunCommand("python3 " + Quote(kScript) + " make " + Quote(work), "", &rc);
    ASSERT_EQ(rc, 0);
    ::mkdir((home.path() + "/.config").c_str(), 0700);
    WriteSettings("[Options]\nautodecode=1\n");
  }
  void WriteSettings(const std::string& text) { WriteFile(home.path() + "/.config/ondrix.ini", text); }
  // Runs the program on `args` in directory `cwd` (under the work directory)
  // with standard input at its end.
  void RunIn(const std::string& cwd, const std::string& args) {
    std::string errFile = home.path() + "/stderr";
    std::string command = InWork() + "sh -c " + Quote("cd " + Quote(cwd) + " && exec " + Quote(program) + " " + args) +
                          " 2>" + Quote(errFile);
    out = RunCommand(command, "", &exitCode);
    err = ReadFile(errFile);
  }
  // Every file and link under `dir` with its content, as one text.
  std::string Snapshot(const std::string& dir) {
    return RunCommand("cd " + Quote(dir) + " && find . -print | sort && find . -type f -print0 | sort -z | "
                      "xargs -0 -r sha256sum", "");
  }
  // The python oracle's verdict on `outDir` against `folder`'s attachments.
  std::string Check(const std::string& folder, const std::string& outDir) {
    int rc = -1;
    std::string said = RunCommand("python3 " + Quote(kScript) + " check " + Quote(work) + " " + Quote(folder) +
                                  " " + Quote(outDir), "", &rc);
    return rc == 0 ? "" : said + "(exit " + std::to_string(rc) + ")";
  }
  std::string MakeDir(const std::string& name) {
    std::string path = work + name;
    ::mkdir(path.c_str(), 0700);
    return path;
  }

  std::string out, err;
};

struct FolderCase {
  const char* folder;
  std::size_t attachments;  // what the folder's mails carry, tmp/ and subdirectories apart
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.folder; }

class FolderKindTest : public FolderTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(FolderKindTest, DecodesAsOneJobIntoTheCurrentDirectory) {
  const FolderCase& c = GetParam();
  std::string folder = work + c.folder;
  std::string before = Snapshot(folder);
  std::string outDir = MakeDir("out") + "/";
  RunIn(outDir, Quote(folder));
  EXPECT_EQ(exitCode, 0) << err;
  EXPECT_EQ(err, "");
  EXPECT_EQ(Check(c.folder, outDir), "");
  // Standard output names each file written once: the names are unique
  // across the job's mails, so none replaced another.
  std::vector<std::string> written;
  for (const std::string& name : ListDir(outDir)) written.push_back(outDir + name);
  std::vector<std::string> listed;
  for (std::size_t at = 0, lf; (lf = out.find('\n', at)) != std::string::npos; at = lf + 1)
    listed.push_back(out.substr(at, lf - at));
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, written);
  EXPECT_EQ(written.size(), c.attachments);
  EXPECT_EQ(Snapshot(folder), before);  // nothing written into the folder
}

const FolderCase kFolderCases[] = {{"Maildir", 5}, {"inbox", 3}, {"saved", 3}};
INSTANTIATE_TEST_SUITE_P(Kinds, FolderKindTest, ::testing::ValuesIn(kFolderCases),
                         [](const auto& info) { return std::string(info.param.folder); });

TEST_F(FolderTest, AnOutputDirectorySetTakesTheFilesAndTheNamesStayUnique) {
  std::string outDir = MakeDir("kept") + "/";
  // 8.3 names: repeats are numbered as invoic~2.pdf.
  WriteSettings("[Options]\nautodecode=1\nlongnames=0\n[Directories]\ndoutputdir=" + outDir + "\n");
  RunIn(work, "Maildir");
  EXPECT_EQ(exitCode, 0) << err;
  EXPECT_EQ(Check("Maildir", outDir), "");
  EXPECT_EQ(ListDir(outDir),
            (std::vector<std::string>{"invoice.pdf", "invoic~2.pdf", "invoic~3.pdf", "invoic~4.pdf", "photo.jpg"}));
}

// Auto Decode off, the dialogs answered in a script (--commands): a Save As
// for each part, as for one mail; cancelling one ends the whole job with its
// message, the files saved before it kept.
TEST_F(FolderTest, WithAutoDecodeOffEachPartIsAskedForAndACancelEndsTheJob) {
  WriteSettings("[Options]\nautodecode=0\n");
  std::string outDir = MakeDir("out") + "/";
  std::string errFile = home.path() + "/stderr";
  out = RunCommand(InWork() + "sh -c " +
                       Quote("cd " + Quote(outDir) + " && exec " + Quote(program) + " --commands ../Maildir") + " 2>" +
                       Quote(errFile),
                   "\n\n-\n", &exitCode);
  err = ReadFile(errFile);
  EXPECT_EQ(exitCode, 1);
  // The mails' order is their names' (Python's Maildir names them by time and
  // a counter), so which two parts were saved is not fixed: two were.
  EXPECT_EQ(ListDir(outDir).size(), 2u) << err;
  auto count = [this](const std::string& text) {
    std::size_t n = 0;
    for (std::size_t at = err.find(text); at != std::string::npos; at = err.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("Save As: "), 3u) << "asked again after the cancel, or not asked per part:\n" << err;
  EXPECT_EQ(count("Save Operation Cancelled"), 1u) << err;
  EXPECT_GT(err.find("Save Operation Cancelled"), err.rfind("Save As: ")) << err;
}

TEST_F(FolderTest, AFolderWithNothingToDecodeSaysSoOnce) {
  std::string quiet = MakeDir("quiet");
  WriteFile(quiet + "/1.eml", ReadFile(work + "saved/c.eml"));
  WriteFile(quiet + "/2.eml", ReadFile(work + "saved/c.eml"));
  std::string outDir = MakeDir("out") + "/";
  RunIn(outDir, Quote(quiet));
  EXPECT_EQ(exitCode, 1);
  EXPECT_EQ(err, quiet + ": No Data to Decode\n");
  EXPECT_EQ(ListDir(outDir), std::vector<std::string>{});
}

// A mail that cannot be opened (a link that leads nowhere, which fails for
// root too) is said on standard error with its path and counted; the other
// mails are decoded, and one message at the end names the first of them.
TEST_F(FolderTest, AMailThatCannotBeReadIsCountedAndTheRestDecoded) {
  std::string broken = work + "Maildir/cur/1703990000.M9P9.host:2,S";
  ASSERT_EQ(::symlink((work + "gone").c_str(), broken.c_str()), 0);
  std::string second = work + "Maildir/new/1703990001.M9P9.\x1b[31mhost";
  ASSERT_EQ(::symlink((work + "gone too").c_str(), second.c_str()), 0);
  std::string outDir = MakeDir("out") + "/";
  RunIn(outDir, Quote(work + "Maildir"));
  EXPECT_EQ(exitCode, 1);
  // Its path on standard error with its controls escaped, after the
  // system's reason.
  std::string secondShown = work + "Maildir/new/1703990001.M9P9.\\x1b[31mhost";
  const std::string said = "ondrix: Unable to Open Input File (No such file or directory): ";
  EXPECT_EQ(err, said + broken + "\n" + said + secondShown + "\n" + broken + ": 2 of 6 mails could not be read\n");
  EXPECT_EQ(Check("Maildir", outDir), "");
}

// Where the outputs would land in a Maildir's cur/, new/ or tmp/ or in the
// folder being decoded, nothing is written: one message, before the first part.
struct StoreCase {
  const char* label;
  const char* cwd;        // under the work directory
  const char* input;      // under the work directory; "*" a message of Maildir/cur
  const char* outputDir;  // under the work directory, or null
  const char* refused;    // the caption of the one message, under the work directory
};

const StoreCase kStoreCases[] = {
    {"FolderFromItsCur", "Maildir/cur", "Maildir", nullptr, "Maildir/cur"},
    {"FolderFromItself", "saved", "saved", nullptr, "saved"},
    {"FolderIntoItself", "", "inbox", "inbox", "inbox"},
    {"FolderIntoAnotherMaildirsNew", "", "saved", "Maildir/new", "Maildir/new"},
    {"MessageFromNew", "Maildir/new", "*", nullptr, "Maildir/new"},
    {"MailIntoTmp", "", "saved/a.eml", "Maildir/tmp/", "Maildir/tmp/"},
};

void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.label; }

class MailStoreTest : public FolderTest, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(MailStoreTest, IsNeverWrittenInto) {
  const StoreCase& c = GetParam();
  if (c.outputDir) WriteSettings("[Options]\nautodecode=1\n[Directories]\ndoutputdir=" + work + c.outputDir + "\n");
  std::string input = work + c.input;
  if (input == work + "*") input = work + "Maildir/cur/" + ListDir(work + "Maildir/cur")[0];
  std::string before = Snapshot(work);
  RunIn(work + c.cwd, Quote(input));
  EXPECT_EQ(exitCode, 1);
  std::string refused = work + c.refused;
  if (refused.back() == '/' && c.outputDir == nullptr) refused.pop_back();
  EXPECT_EQ(err, refused + ": Unable to Open Output File\n");
  EXPECT_EQ(out, "");
  EXPECT_EQ(Snapshot(work), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, MailStoreTest, ::testing::ValuesIn(kStoreCases),
                         [](const auto& info) { return std::string(info.param.label); });

// A message of a Maildir given alone: its nameless parts too go to the
// current directory, and a file there that is no mail, encoded with the
// Encode As dialog cancelled, is written there and not beside it.
TEST_F(FolderTest, AMaildirMessageAloneWritesIntoTheCurrentDirectory) {
  std::string cur = work + "Maildir/cur/";
  std::string message = cur + "1703980000.M1P2.host:2,S";
  // A part without a name: the decoder names it after the input.
  WriteFile(message, "Return-Path: <a@example.org>\nFrom: a@example.org\nMIME-Version: 1.0\n"
                     "Content-Type: image/png\nContent-Transfer-Encoding: base64\n\n"
                     "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==\n");
  WriteFile(cur + "notes", "just some words\n");
  std::string before = Snapshot(cur);
  std::string outDir = MakeDir("out") + "/";
  RunIn(outDir, Quote(message));
  EXPECT_EQ(exitCode, 0) << err;
  EXPECT_EQ(ListDir(outDir), std::vector<std::string>{"1703980000.M1P2.png"});
  RunIn(outDir, Quote(cur + "notes"));
  EXPECT_EQ(exitCode, 0) << err;
  EXPECT_EQ(out, outDir + "notes.B64\n");
  EXPECT_EQ(Snapshot(cur), before);
}

}  // namespace
