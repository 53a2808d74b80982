// A signed mail's parts in the decode job: each is asked about in the Save
// As dialog like any part, and a save cancelled inside the signed mail gives
// up the whole input, closing it once. The mails are signed by openssl
// (tests/console/smime_mails.py) over a mail Python's email package writes.
#include <filesystem>

#include "decoder/job/decode_job.h"
#include "tests/decoder/decoder_test_support.h"

namespace decoder_tests {
namespace {

using Strings = std::vector<std::string>;

class SignedMailJobTest : public DecodeTest {
 protected:
  void SetUp() override {
    DecodeTest::SetUp();
    std::string script = (std::filesystem::path(__FILE__).parent_path() / "../console/smime_mails.py").string();
    int rc = -1;
    std::string said =
        testing_support::RunCommand("python3 '" + script + "' '" + mails.path() + "' 2>&1", "", &rc);
    ASSERT_EQ(rc, 0) << said;
  }
  std::string Mail(const std::string& name) const { return testing_support::ReadFile(mails / (name + ".eml")); }

  testing_support::ScratchDir mails;
};

TEST_F(SignedMailJobTest, EachFileInsideIsAskedAbout) {
  appState.autoDecode = 0;
  appState.longNames = 1;
  host->AnswerFileDialog("report.pdf");
  host->AnswerFileDialog("Überweisung März.txt");
  host->AnswerFileDialog("minutes.txt");
  RunJob(Put("forwarded.eml", Mail("forwarded")));
  Strings proposed;
  for (const auto& dialog : host->fileDialogs) proposed.push_back(dialog.file);
  // The mail goes on behind the signed one.
  EXPECT_EQ(proposed, (Strings{"report.pdf", "Überweisung März.txt", "minutes.txt"}));
}

TEST_F(SignedMailJobTest, ASaveCancelledInsideGivesUpTheInput) {
  appState.autoDecode = 0;
  appState.longNames = 1;
  host->AnswerFileDialog("report.pdf");
  host->CancelFileDialog();
  RunJob(Put("forwarded.eml", Mail("forwarded")));
  EXPECT_EQ(host->fileDialogs.size(), 2u);  // minutes.txt, behind the signed mail, is never asked about
  EXPECT_EQ(BoxTexts(), (Strings{"Save Operation Cancelled"}));
  ExpectInputClosed();
}

}  // namespace
}  // namespace decoder_tests
