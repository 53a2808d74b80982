// Split messages (message/partial) gathered across one run's job, and
// mpack's x-gzip64 encoding, through the built program. The fragments are
// split by tests/decoder/fixtures/split_partial.py from mails made by
// Python's email package, which also gives the attachments they carry; mpack
// splits a second set of its own.
#include <string>
#include <vector>

#include "tests/console/console_fixture.h"

namespace {

using console_testing::Contains;
using console_testing::Quote;
using testing_support::ListDir;
using testing_support::ReadFile;
using testing_support::RunCommand;

class SplitMessagesTest : public console_testing::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    mails = home.path() + "/mails/";
    int status = -1;
    RunCommand("mkdir -p " + Quote(mails) + " && python3 " +
                   Quote(std::string(ONDRIX_SOURCE_DIR) + "/tests/decoder/fixtures/split_partial.py") + " " +
                   Quote(mails),
               "", &status);
    ASSERT_EQ(status, 0) << "the mails could not be made";
    out = work + "out/";
  }

  // The program on `inputs` (paths under the mails' directory, blank
  // separated), writing into out/.
  void Run(const std::string& inputs, const std::string& options = "") {
    std::string args;
    for (std::size_t at = 0, end; at < inputs.size(); at = end + 1) {
      end = inputs.find(' ', at);
      if (end == std::string::npos) end = inputs.size();
      args += " " + Quote(mails + inputs.substr(at, end - at));
    }
    std::string errFile = home.path() + "/stderr";
    said = RunCommand(InWork() + Quote(program) + " -d " + Quote(out) + " " + options + args + " </dev/null 2>" +
                          Quote(errFile),
                      "", &exitCode);
    err = ReadFile(errFile);
  }

  std::string mails;
  std::string out;
  std::string said;
  std::string err;
};

struct SplitCase {
  const char* inputs;
  // The file written, compared with Python's; null: nothing is written.
  const char* file;
  int exitCode;
  const char* errorLine;  // all that standard error says
};

// In order, out of order, across two inputs of one run and across a
// folder's mails; one fragment missing; one duplicated (the first kept, the
// second spoilt); a total given on the last fragment only, as the RFC
// allows; a mail that is its attachment itself, whose joined header is
// fragment 1's enclosed one. A job whose split message is not whole says
// that alone, never "No Data to Decode" besides.
const SplitCase kSplitCases[] = {
    {"inorder.mbox", "photo.jpg", 0, ""},
    {"shuffled.mbox", "photo.jpg", 0, ""},
    {"half1.mbox half2.mbox", "photo.jpg", 0, ""},
    {"half2.mbox half1.mbox", "photo.jpg", 0, ""},
    {"folder", "photo.jpg", 0, ""},
    {"missing.mbox", nullptr, 1,
     "ondrix: Split message not decoded, fragments missing: photo.29@example.org: 2 of 5\n"},
    {"half1.mbox", nullptr, 1,
     "ondrix: Split message not decoded, fragments missing: photo.29@example.org: 2, 4 of 5\n"},
    {"half1.mbox missing.mbox", nullptr, 1,
     "ondrix: Split message not decoded, fragments missing: photo.29@example.org: 2 of 5\n"},
    {"duplicated.mbox", "photo.jpg", 0, ""},
    {"lasttotal.mbox", "photo.jpg", 0, ""},
    {"single.mbox", "alone.jpg", 0, ""},
};

TEST_F(SplitMessagesTest, FragmentsAreJoinedAcrossTheJob) {
  for (const SplitCase& c : kSplitCases) {
    SCOPED_TRACE(c.inputs);
    RunCommand("rm -rf " + Quote(out), "");
    Run(c.inputs);
    EXPECT_EQ(exitCode, c.exitCode) << err;
    if (c.file == nullptr) {
      EXPECT_EQ(ListDir(out), std::vector<std::string>{});
      EXPECT_EQ(said, "");
    } else {
      EXPECT_EQ(ListDir(out), std::vector<std::string>{c.file});
      EXPECT_EQ(ReadFile(out + c.file), ReadFile(mails + "expected/" + c.file));
      EXPECT_EQ(said, out + c.file + "\n");
    }
    EXPECT_EQ(err, c.errorLine);
  }
}

// Beyond 10,000 fragments of an id, or 1,000 ids in a job, each is said
// once and passed over; every other id still missing fragments is said.
TEST_F(SplitMessagesTest, FragmentsBeyondTheLimitsAreSaidAndPassedOver) {
  Run("limits.mbox");
  EXPECT_EQ(exitCode, 1);
  EXPECT_EQ(ListDir(out), std::vector<std::string>{});
  const std::string over = "ondrix: Split message fragments beyond the limits passed over: ";
  EXPECT_TRUE(Contains(err, over + "big.29@example.org\n")) << err.substr(0, 2000);
  EXPECT_TRUE(Contains(err, over + "n999.29@example.org\n")) << err.substr(0, 2000);
  std::size_t missing = 0;
  for (std::size_t at = err.find("fragments missing: n"); at != std::string::npos;
       at = err.find("fragments missing: n", at + 1))
    ++missing;
  EXPECT_EQ(missing, 999u);
  EXPECT_TRUE(Contains(err, "fragments missing: n998.29@example.org: 2 of 2\n"));
  EXPECT_FALSE(Contains(err, "missing: big.29"));
}

// A listing shows the joined message's file as it would be written, and
// writes nothing.
TEST_F(SplitMessagesTest, AListingShowsTheJoinedMessagesFile) {
  Run("shuffled.mbox", "--list --json");
  EXPECT_EQ(exitCode, 0) << err;
  EXPECT_TRUE(Contains(said, "\"name\": \"photo.jpg\", \"type\": \"image/jpeg\", \"encoding\": \"base64\"")) << said;
  EXPECT_TRUE(Contains(said, "\"size\": " + std::to_string(ReadFile(mails + "expected/photo.jpg").size()))) << said;
  EXPECT_EQ(ListDir(work), std::vector<std::string>{});
}

// mpack's own fragments (mpack -m), as separate files of one run and as
// one mbox.
TEST_F(SplitMessagesTest, MpacksFragmentsAreJoined) {
  int status = -1;
  RunCommand("command -v mpack", "", &status);
  if (status != 0) GTEST_SKIP() << "mpack is not installed (Debian package mpack)";
  RunCommand("cd " + Quote(mails) + " && cp expected/photo.jpg photo.jpg && mpack -s Photo -m 40000 -o mp photo.jpg" +
                 " && for f in mp.*; do echo 'From mpack Mon Jan  4 10:00:00 2027'; cat \"$f\"; echo; done > mp.mbox",
             "", &status);
  ASSERT_EQ(status, 0);
  std::vector<std::string> pieces;
  for (const std::string& name : ListDir(mails))
    if (name.rfind("mp.0", 0) == 0) pieces.push_back(name);
  ASSERT_GE(pieces.size(), 3u);
  std::string backwards;
  for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) backwards += (backwards.empty() ? "" : " ") + *it;
  for (const std::string& inputs : {backwards, std::string("mp.mbox")}) {
    SCOPED_TRACE(inputs);
    RunCommand("rm -rf " + Quote(out), "");
    Run(inputs);
    EXPECT_EQ(exitCode, 0) << err;
    EXPECT_EQ(ListDir(out), std::vector<std::string>{"photo.jpg"});
    EXPECT_EQ(ReadFile(out + "photo.jpg"), ReadFile(mails + "expected/photo.jpg"));
  }
}

// x-gzip64 (gzip -c | base64) is gunzipped; a broken gzip stream keeps
// nothing, says the failed write, and the job goes on to the next part.
TEST_F(SplitMessagesTest, Gzip64IsUnpackedAndABrokenStreamKeepsNothing) {
  Run("gzip64.eml");
  EXPECT_EQ(exitCode, 0) << err;
  EXPECT_EQ(ListDir(out), (std::vector<std::string>{"after.txt", "data.bin"}));
  EXPECT_EQ(ReadFile(out + "data.bin"), ReadFile(mails + "expected/data.bin"));
  RunCommand("rm -rf " + Quote(out), "");
  Run("brokengzip.eml");
  EXPECT_EQ(exitCode, 1);
  EXPECT_EQ(ListDir(out), std::vector<std::string>{"after.txt"});
  EXPECT_TRUE(Contains(err, out + "data.bin: Unable to Write Output File")) << err;
}

}  // namespace
