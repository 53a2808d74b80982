// A path's direction by its content, and a folder dropped on the window:
// run through the real message loop with the scripted host.
#include <sys/stat.h>

#include <algorithm>
#include <tuple>

#include "tests/shell/shell_fixture.h"

namespace {

using shell_testing::Mail;
using shell_testing::ShellTest;
using testing_support::Exists;
using testing_support::ListDir;
using testing_support::RandomBytes;
using testing_support::ReadFile;
using testing_support::WriteFile;

const std::string kPayload = RandomBytes(900, 3);
const std::string kMail = Mail({{"inner.bin", kPayload}});

struct DirectionCase {
  const char* label;
  const char* name;
  std::string content;
  bool decoded;  // else encoded into NAME.B64
};

const DirectionCase kDirectionCases[] = {
    {"MaildirMessage", "1703980000.M1P2.host:2,S", "Return-Path: <a@example.org>\r\n" + kMail, true},
    {"MhMessage", "17", "Received: from mx.example.org\n\tby example.org\n" + kMail, true},
    {"MessageWithoutExtension", "message", kMail, true},
    {"MboxWithoutExtension", "Inbox", "From alice@example.org Mon Jan  1 00:00:00 2026\n" + kMail, true},
    {"MailUnderAnotherExtension", "letter.msg", kMail, true},
    {"Binary", "program", std::string("\x7f" "ELF\2\1\1\0", 8) + RandomBytes(400, 4), false},
    {"ProseThatLooksLikeText", "notes", "Dear Bob,\nFrom: the meeting we had: nothing.\n\nRegards\n", false},
    {"SubjectWithoutColon", "draft", "Subject of my letter\nFrom: a@example.org\n\n" + kMail, false},
    {"FieldsButNoneOfAMail", "record.dat", "Title: x\nAuthor: y\n\nbody\n", false},
};

void PrintTo(const DirectionCase& c, std::ostream* os) { *os << c.label; }

class DirectionTest : public ShellTest,
                      public ::testing::WithParamInterface<std::tuple<DirectionCase, bool>> {};

// The command line and a drop (the tuple's flag) choose alike.
TEST_P(DirectionTest, IsChosenByTheFilesContent) {
  const auto& [c, drop] = GetParam();
  WriteSettings("[Options]\nautodecode=1\n");
  std::string folder = Path("kept");
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  std::string input = folder + "/" + c.name;
  WriteFile(input, c.content);
  if (drop) Drop({input});
  EXPECT_EQ(Run(drop ? "" : input), 0);
  EXPECT_TRUE(host->messageBoxes.empty());
  std::string base = c.name;
  std::size_t dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0) base.resize(dot);
  if (c.decoded) {
    EXPECT_TRUE(ReadFile(Path("inner.bin")) == kPayload);
    EXPECT_EQ(ListDir(folder), std::vector<std::string>{c.name});
  } else {
    EXPECT_FALSE(Exists(Path("inner.bin")));
    std::vector<std::string> both{base + ".B64", c.name};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(ListDir(folder), both);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DirectionTest,
                         ::testing::Combine(::testing::ValuesIn(kDirectionCases), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).label) +
                                  (std::get<1>(info.param) ? "Dropped" : "OnTheCommandLine");
                         });

// Decode File decodes what it is given, whatever its content.
TEST_F(ShellTest, DecodeFileDecodesAFileThatIsNoMailByItsContent) {
  WriteSettings("[Options]\nautodecode=1\n");
  WriteFile(Path("notes"), "Dear Bob,\n" + kMail);
  host->AnswerFileDialog(Path("notes"));
  Command(IDM_DECODE);
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(ReadFile(Path("inner.bin")) == kPayload);
}

// A folder dropped on the window: one job over its mails, one bar over all
// their bytes, the title naming the folder, names unique across the mails,
// and the window open after it.
TEST_F(ShellTest, AFolderDroppedOnTheWindowIsOneJob) {
  // 8.3 names: a repeat is numbered as invoic~2.pdf.
  WriteSettings("[Options]\nautodecode=1\nlongnames=0\n");
  std::string folder = Path("saved");
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((folder + "/sub").c_str(), 0700), 0);
  const std::string first = RandomBytes(40000, 5), second = RandomBytes(30000, 6), third = RandomBytes(20000, 7);
  // Two parts in the first mail: the bar runs on over the second part and
  // into the next mails, never full after a part.
  WriteFile(folder + "/a.eml", Mail({{"invoice.pdf", first}, {"photo.jpg", third}}));
  WriteFile(folder + "/b.eml", Mail({}));  // nothing to decode: no error in a folder
  WriteFile(folder + "/c.eml", Mail({{"invoice.pdf", second}}));
  WriteFile(folder + "/sub/d.eml", Mail({{"below.bin", "not descended into"}}));
  // The bar as the job leaves it at each message it lets through.
  std::vector<int> steps;
  for (unsigned long long poll = 1; poll <= 3000; ++poll)
    host->AtPoll(poll, [&steps] { steps.push_back(appState.progressSteps); });

  Drop({folder});
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(host->messageBoxes.empty());
  EXPECT_TRUE(ReadFile(Path("invoice.pdf")) == first);
  EXPECT_TRUE(ReadFile(Path("invoic~2.pdf")) == second);
  EXPECT_TRUE(ReadFile(Path("photo.jpg")) == third);
  EXPECT_FALSE(Exists(Path("below.bin")));
  EXPECT_EQ(ListDir(folder), (std::vector<std::string>{"a.eml", "b.eml", "c.eml", "sub"}));
  ASSERT_GT(steps.size(), 10u);
  EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end())) << "the bar went back within the job";
  EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end())) << "the bar went back within the job";
  EXPECT_GE(std::count(host->titles.begin(), host->titles.end(), "decoding " + folder), 1);
  for (const std::string& title : host->titles) EXPECT_TRUE(title == "Ondrix" || title == "decoding " + folder) << title;
  EXPECT_EQ(host->titles.back(), "Ondrix");
  EXPECT_TRUE(host->scriptExhausted);
}

// With Auto Close the application ends after the folder's last mail; a mail
// that could not be read (the flag) keeps the window open, as a failed input
// does.
class AutoCloseFolderTest : public ShellTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AutoCloseFolderTest, EndsAFolderJobThatWentWell) {
  bool unreadable = GetParam();
  WriteSettings("[Options]\nautodecode=1\nautoclose=1\n");
  std::string folder = Path("saved");
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  WriteFile(folder + "/a.eml", Mail({{"one.bin", "first"}}));
  WriteFile(folder + "/b.eml", Mail({{"two.bin", "second"}}));
  if (unreadable) {
    ASSERT_EQ(::symlink(Path("gone").c_str(), (folder + "/c.eml").c_str()), 0);
  }
  EXPECT_EQ(Run(folder), unreadable ? 1 : 0);
  EXPECT_EQ(ReadFile(Path("one.bin")), "first");
  EXPECT_EQ(ReadFile(Path("two.bin")), "second");
  EXPECT_EQ(host->scriptExhausted, unreadable);  // else it ended by itself
  ASSERT_EQ(host->messageBoxes.size(), unreadable ? 1u : 0u);
  if (unreadable) {
    EXPECT_EQ(host->messageBoxes[0].text, "1 of 3 mails could not be read");
    EXPECT_EQ(host->messageBoxes[0].caption, folder + "/c.eml");
  }
}

INSTANTIATE_TEST_SUITE_P(Mails, AutoCloseFolderTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "OneUnreadable" : "AllRead"); });

}  // namespace
