// A mailbox of thousands of mails, written by Python's email and mailbox
// packages: every Base64 attachment of every message comes out byte for
// byte under its own name, nothing else is written, and the work (bytes read
// from files, polls of the window) grows in proportion to the mailbox.
#include <filesystem>

#include "tests/faults/fault_support.h"

namespace fault_testing {
namespace {

class MailboxTest : public FaultTest {
 public:
  struct Work {
    unsigned long long bytesRead;
    unsigned long long polls;
  };

  // Writes a mailbox of `messages` mails as Inbox.mbox in a directory of its
  // own, decodes it there with Auto Decode on, and checks what was written
  // against the attachments Python put into it.
  Work DecodeMailbox(int messages) {
    testing_support::ScratchDir box, expected;
    const std::string script =
        (std::filesystem::path(__FILE__).parent_path() / "fixtures" / "make_mailbox.py").string();
    int exitCode = -1;
    testing_support::RunCommand(
        "python3 '" + script + "' '" + (box / "Inbox.mbox") + "' " + std::to_string(messages) + " '" +
            expected.path() + "'",
        "", &exitCode);
    EXPECT_EQ(exitCode, 0);
    std::vector<std::string> names = ListDir(expected.path());
    EXPECT_EQ(names.size(), 2u * static_cast<std::size_t>(messages));

    platform::SetCurrentDirectory(box.path().c_str());
    unsigned long long polls = host->polls;
    unsigned long long bytes = BytesRead();
    Decode(box / "Inbox.mbox");
    Work work{BytesRead() - bytes, host->polls - polls};
    ExpectIdle();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});

    std::vector<std::string> written = ListDir(box.path());
    std::erase(written, "Inbox.mbox");
    EXPECT_EQ(written, names);
    std::size_t differing = 0;
    for (const std::string& name : names)
      if (ReadFile(box / name) != ReadFile(expected / name)) ++differing;
    EXPECT_EQ(differing, 0u);
    platform::SetCurrentDirectory(dir->path().c_str());
    return work;
  }
};

TEST_F(MailboxTest, EveryAttachmentOfEveryMessageInWorkInProportionToTheMailbox) {
  Work small = DecodeMailbox(200);
  ClearRecord();
  Work large = DecodeMailbox(2000);
  // Ten times the mailbox: about ten times the work, far from a hundred.
  EXPECT_GE(large.bytesRead, 5 * small.bytesRead);
  EXPECT_LE(large.bytesRead, 15 * small.bytesRead) << small.bytesRead << " then " << large.bytesRead;
  EXPECT_GE(large.polls, 5 * small.polls);
  EXPECT_LE(large.polls, 15 * small.polls + 15) << small.polls << " then " << large.polls;
}

}  // namespace
}  // namespace fault_testing
