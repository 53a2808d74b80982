// Hostile mails of the fourth round through the whole program: each mail,
// written by tests/faults/hostile_mails.py beside the files it carries, gives
// exactly those files, byte for byte, inside the output directory, with the
// messages and exit status the row names.
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "decoder/job/decode_job.h"
#include "tests/faults/fault_support.h"

namespace fault_testing {
namespace {

struct HostileCase {
  const char* name;     // the case's folder and mail
  const char* message;  // the one message shown; "" for none
  const char* caption;  // the file of the output directory it is captioned with
};

// A boundary of 200 characters; uuencode without "end" and prose behind it
// (the prose is no data); yEnc lines of 16 KB; a yEnc file of two parts
// whose second never comes, and a whole file behind it; quoted-printable in
// a file whose lines end in a lone CR; uuencode and yEnc names that the
// name rules empty ("..", ".", " ", "..."), each named after the mail;
// nameless parts whose media-types extensions are hostile ("./../../x",
// "a/b", 3000 letters, controls) or long (jpeg).
const HostileCase kHostileCases[] = {
    {"long_boundary", "", ""},
    {"uu_without_end", "", ""},
    {"yenc_long_lines", "", ""},
    {"yenc_incomplete", "Unable to Write Output File", "first.bin"},
    {"qp_cr_only", "", ""},
    {"empties", "", ""},
    {"mediatyp", "", ""},
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileRoundTest : public FaultTest, public ::testing::WithParamInterface<HostileCase> {
 public:
  static void SetUpTestSuite() {
    mails = new testing_support::ScratchDir();
    int rc = -1;
    std::string script = std::filesystem::path(__FILE__).parent_path() / "hostile_mails.py";
    testing_support::RunCommand("python3 '" + script + "' '" + mails->path() + "'", "", &rc);
    ASSERT_EQ(rc, 0) << "the mails could not be written";
  }
  static void TearDownTestSuite() {
    delete mails;
    mails = nullptr;
  }
  void TearDown() override {
    decodeJob.mediaTypes.path = "/etc/mime.types";
    FaultTest::TearDown();
  }
  static testing_support::ScratchDir* mails;
};

testing_support::ScratchDir* HostileRoundTest::mails = nullptr;

TEST_P(HostileRoundTest, GivesTheFilesTheMailCarriesAndNoOther) {
  const HostileCase& c = GetParam();
  const std::string caseDir = *mails / c.name;
  std::string input = Path(std::string(c.name) + ".eml");
  WriteFile(input, ReadFile(caseDir + "/" + c.name + ".eml"));
  std::string out = Path("out");
  ASSERT_EQ(::mkdir(out.c_str(), 0700), 0);
  // The expected files carry 8.3 names.
  WriteSettings("[Options]\nautodecode=1\nlongnames=0\n[Directories]\ndoutputdir=" + out + "\n");
  if (Exists(caseDir + "/media.types")) decodeJob.mediaTypes.path = caseDir + "/media.types";

  int status = Run(input);

  std::vector<std::string> texts, captions;
  if (c.message[0] != 0) {
    texts.push_back(c.message);
    captions.push_back(out + "/" + c.caption);
  }
  EXPECT_EQ(BoxTexts(), texts);
  EXPECT_EQ(BoxCaptions(), captions);
  EXPECT_EQ(status, c.message[0] != 0 ? 1 : 0);
  std::vector<std::string> expected = ListDir(caseDir + "/expected");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Tree(out), expected);
  for (const std::string& name : expected)
    EXPECT_TRUE(ReadFile(out + "/" + name) == ReadFile(caseDir + "/expected/" + name)) << name;
  ExpectIdle();
}

INSTANTIATE_TEST_SUITE_P(Faults, HostileRoundTest, ::testing::ValuesIn(kHostileCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                           std::string name = info.param.name;
                           name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
                           return name;
                         });

// The system's own media-types file made hostile: the same mail with the
// hostile table bound over /etc/mime.types in a mount namespace of a child
// process, as a hostile file there would be read.
TEST_F(HostileRoundTest, AHostileSystemMediaTypesFileNamesNothingOutsideTheRules) {
  if (::geteuid() != 0) GTEST_SKIP() << "binding a file over /etc/mime.types needs root";
  if (!Exists("/etc/mime.types")) GTEST_SKIP() << "no /etc/mime.types (Debian's media-types) to bind over";
  const std::string caseDir = *mails / "mediatyp";
  std::string input = Path("mediatyp.eml");
  WriteFile(input, ReadFile(caseDir + "/mediatyp.eml"));
  std::string out = Path("out");
  ASSERT_EQ(::mkdir(out.c_str(), 0700), 0);
  // The expected files carry 8.3 names.
  WriteSettings("[Options]\nautodecode=1\nlongnames=0\n[Directories]\ndoutputdir=" + out + "\n");
  std::string seen;
  int status = 0;
  auto child = [&]() -> std::string {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount((caseDir + "/media.types").c_str(), "/etc/mime.types", nullptr, MS_BIND, nullptr) != 0)
      return std::string("skip: a mount namespace with a bind mount refused (") + std::strerror(errno) + ")";
    return "status " + std::to_string(Run(input));
  };
  ASSERT_TRUE(InChildProcess(child, &seen, &status)) << "the child ended with status " << status;
  if (seen.rfind("skip: ", 0) == 0) GTEST_SKIP() << seen.substr(6);
  EXPECT_EQ(seen, "status 0");
  std::vector<std::string> expected = ListDir(caseDir + "/expected");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Tree(out), expected);
  for (const std::string& name : expected)
    EXPECT_TRUE(ReadFile(out + "/" + name) == ReadFile(caseDir + "/expected/" + name)) << name;
  // Nothing was written beside the output directory, nor above it.
  std::vector<std::string> around = ListDir(Dir());
  EXPECT_EQ(std::count_if(around.begin(), around.end(), [](const std::string& n) { return n.rfind("mediatyp", 0) == 0; }),
            1);
}

}  // namespace
}  // namespace fault_testing
