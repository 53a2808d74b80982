// File services, the string table, message boxes and the help viewer.
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/platform/layer_fixture.h"

namespace {

using testing_support::WriteFile;

// Checks the layer's services outside byte streams against real files and a scripted host. Each
// test builds what it needs in the fixture's temporary directory, which is also the current
// directory, so a bare name and `Path(name)` reach the same file. Message boxes and help requests
// end in the fixture's `host`, whose records the tests read back; some tests unset the host to see
// what the layer answers alone. The parameterised suites derive from this class and so run with
// the same directory and host.
class ServicesTest : public layer_test::LayerTest {
 protected:
  std::string Path(const std::string& name) const { return *dir / name; }
};

TEST_F(ServicesTest, FileLengthGivesTheSizeOrMinusOne) {
  WriteFile(Path("full"), std::string(1234, 'x'));
  WriteFile(Path("empty"), "");
  EXPECT_EQ(platform::FileLength(Path("full").c_str()), 1234);
  // An empty file gives 0, a real length, so callers must test for -1 and not for zero to find a
  // failure.
  EXPECT_EQ(platform::FileLength(Path("empty").c_str()), 0);
  EXPECT_EQ(platform::FileLength(Path("missing").c_str()), -1);
  EXPECT_EQ(platform::FileLength(nullptr), -1);
}

// A directory that cannot be listed, with the system's reason.
TEST_F(ServicesTest, AListingThatFailsSaysWhy) {
  WriteFile(Path("file"), "x");
  // Starts with an entry so that the check for an empty list below shows a failed listing clears
  // what the caller passed in.
  std::vector<std::string> names{"left over"};
  int error = 0;
  EXPECT_FALSE(platform::ListDirectory(Path("file").c_str(), &names, &error));
  EXPECT_EQ(error, ENOTDIR);
  EXPECT_FALSE(platform::ListDirectory(Path("missing").c_str(), &names, &error));
  EXPECT_EQ(error, ENOENT);
  EXPECT_TRUE(names.empty());
  EXPECT_TRUE(platform::ListDirectory(dir->path().c_str(), &names, &error));
  // `error` still held ENOENT from the call before, so the 0 shows that success resets it.
  EXPECT_EQ(error, 0);
  // Comparing the whole list also shows that "." and ".." are left out.
  EXPECT_EQ(names, std::vector<std::string>{"file"});
}

TEST_F(ServicesTest, TheCurrentDirectoryCanBeReadAndSet) {
  ::mkdir(Path("sub").c_str(), 0755);
  std::string start = platform::CurrentDirectory();
  ASSERT_FALSE(start.empty());
  // A relative name, resolved against the current directory the fixture set.
  ASSERT_TRUE(platform::SetCurrentDirectory("sub"));
  EXPECT_EQ(platform::CurrentDirectory(), start + "/sub");
  // A failed change must leave the current directory where it was, which the next line checks.
  EXPECT_FALSE(platform::SetCurrentDirectory(Path("missing").c_str()));
  EXPECT_EQ(platform::CurrentDirectory(), start + "/sub");
}

TEST_F(ServicesTest, SameFileComparesTheFilesNotTheirNames) {
  WriteFile(Path("a"), "1");
  // Same content as "a", so a comparison of bytes instead of file identity would fail the test
  // below.
  WriteFile(Path("b"), "1");
  ASSERT_EQ(::symlink("a", Path("link").c_str()), 0);
  EXPECT_TRUE(platform::SameFile(Path("a").c_str(), "./a"));
  EXPECT_TRUE(platform::SameFile(Path("link").c_str(), Path("a").c_str()));
  EXPECT_FALSE(platform::SameFile(Path("a").c_str(), Path("b").c_str()));
  // A file that does not exist is the same as no other.
  EXPECT_FALSE(platform::SameFile(Path("a").c_str(), Path("missing").c_str()));
}

struct PathCase {
  const char* base;
  const char* path;
  const char* joined;
  const char* directory;  // of `path`
};
// GoogleTest finds this by its signature and prints the case with it when a test fails, instead of
// the raw bytes of the struct.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.base << " + " << c.path; }

class PathTest : public ServicesTest, public testing::WithParamInterface<PathCase> {};

TEST_P(PathTest, JoinPathAndDirectoryPart) {
  const PathCase& c = GetParam();
  EXPECT_EQ(platform::JoinPath(c.base, c.path), c.joined);
  EXPECT_EQ(platform::DirectoryPart(c.path), c.directory);
}

// The base gets a slash only if it lacks one, and an absolute path drops the base altogether:
// "/mail" with "/abs/y" stays "/abs/y". The directory part keeps its final slash, so "in/x.b64"
// gives "in/", "/f" gives "/", and a bare name gives an empty string.
INSTANTIATE_TEST_SUITE_P(Paths, PathTest,
                         testing::Values(PathCase{"/mail", "in.txt", "/mail/in.txt", ""},
                                         PathCase{"/mail/", "in/x.b64", "/mail/in/x.b64", "in/"},
                                         PathCase{"/mail", "/abs/y", "/abs/y", "/abs/"},
                                         PathCase{"/", "z", "/z", ""},
                                         PathCase{"/m", "/f", "/f", "/"}));

struct LexicalCase {
  const char* path;
  const char* lexical;
};
void PrintTo(const LexicalCase& c, std::ostream* os) { *os << c.path; }

class LexicalPathTest : public ServicesTest, public testing::WithParamInterface<LexicalCase> {};

TEST_P(LexicalPathTest, DotsAndDoubledSeparatorsGoByTheTextAlone) {
  EXPECT_EQ(platform::LexicalPath(GetParam().path), GetParam().lexical);
}

// Each ".." removes the component kept before it: in "/a/b/c/../../d" the first takes away "c",
// the second "b", leaving "/a/d". At the root there is nothing to remove and ".." is dropped. A
// trailing slash survives, as in "/a/b/", while names that merely contain dots, such as "a..b" or
// "...", are ordinary components.
INSTANTIATE_TEST_SUITE_P(Paths, LexicalPathTest,
                         testing::Values(LexicalCase{"/tmp/x/./b/../b/mail.jpg", "/tmp/x/b/mail.jpg"},
                                         LexicalCase{"//a///b//", "/a/b/"},
                                         LexicalCase{"/a/b/c/../../d", "/a/d"},
                                         LexicalCase{"/../a/../../b", "/b"},
                                         LexicalCase{"/a/..", "/"},
                                         LexicalCase{"/a/.", "/a"},
                                         LexicalCase{"/", "/"},
                                         LexicalCase{"/a..b/.c/...", "/a..b/.c/..."}));

// A ".." after a link leads back from where the link leads: the lexical
// spelling would name another directory, so the directory's own path is
// shown; without such a step the spelling is the lexical one, links kept.
TEST_F(ServicesTest, ADirectoryShownNamesTheDirectoryItStandsFor) {
  // Parents come first, since mkdir makes one level only.
  for (const char* d : {"real", "real/b", "b"}) ASSERT_EQ(::mkdir(Path(d).c_str(), 0755), 0);
  // The link is made before its target exists, which symlink allows.
  ASSERT_EQ(::symlink(Path("real/deep").c_str(), Path("deep").c_str()), 0);
  ASSERT_EQ(::mkdir(Path("real/deep").c_str(), 0755), 0);
  EXPECT_EQ(platform::ShownDirectory(Path("./b/../b//")), Path("b/"));
  EXPECT_EQ(platform::ShownDirectory(Path("deep/./")), Path("deep/"));
  // "deep" leads to "real/deep", whose parent is "real", so the result is "real/b/". Going by the
  // text would give "b/", which exists too and is a different directory.
  EXPECT_EQ(platform::ShownDirectory(Path("deep/../b/")), Path("real/b/"));
  EXPECT_EQ(platform::ShownDirectory(Path("real/deep/../b/")), Path("real/b/"));
}

TEST_F(ServicesTest, JoinPathWithoutABaseTakesTheCurrentDirectory) {
  EXPECT_EQ(platform::JoinPath("", "x"), platform::CurrentDirectory() + "/x");
}

// A string table of the case's own, registered for a second instance: the
// layer finds each entry by its instance and id (the fixture's table has
// another text under the same id).
TEST_F(ServicesTest, LoadStringCopiesAtMostSizeMinusOneCharacters) {
  // Registered by address, so the table and the module are static and outlive the test body.
  static const platform::StringResource kStrings[] = {{layer_test::kStringId, "The test's own text"}, {9, "other"}};
  static const platform::ResourceModule kModule{kStrings, {}, {}, {}};
  HINSTANCE own = MakeInstanceHandle(2);
  platform::RegisterResourceModule(own, &kModule);
  char buf[128] = "x";
  EXPECT_EQ(LoadString(instance, layer_test::kStringId, buf, sizeof buf), 20);
  EXPECT_STREQ(buf, "The probe's own text");
  EXPECT_EQ(LoadString(own, layer_test::kStringId, buf, sizeof buf), 19);
  EXPECT_STREQ(buf, "The test's own text");
  char small[8];
  // Eight bytes hold seven characters and the terminating NUL; the return value counts the
  // characters copied, without the NUL.
  EXPECT_EQ(LoadString(own, layer_test::kStringId, small, sizeof small), 7);
  EXPECT_STREQ(small, "The tes");
  // An unknown id returns 0 and also empties the buffer, which still held the text loaded before.
  EXPECT_EQ(LoadString(own, 4242, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");
  // With size 0 there is no room even for the NUL.
  EXPECT_EQ(LoadString(own, layer_test::kStringId, buf, 0), 0);
  // No module of that instance.
  EXPECT_EQ(LoadString(MakeInstanceHandle(3), layer_test::kStringId, buf, sizeof buf), 0);
}

TEST_F(ServicesTest, MessageBoxesAreRecordedAndAnsweredFromTheScript) {
  // Queues one answer, which the first box uses up; the later boxes find the script empty.
  host->AnswerMessageBox(IDCANCEL);
  EXPECT_EQ(MessageBox(nullptr, "Unable to Open Input File", "/mail/in.txt", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(MessageBox(nullptr, "again", nullptr, MB_OKCANCEL), IDOK);  // an empty script says OK
  // With the script empty, a Yes/No box is answered Yes, the counterpart of OK.
  EXPECT_EQ(MessageBox(nullptr, "replace?", "c", MB_YESNO), IDYES);
  ASSERT_EQ(host->messageBoxes.size(), 3u);
  EXPECT_EQ(host->messageBoxes[0].text, "Unable to Open Input File");
  EXPECT_EQ(host->messageBoxes[0].caption, "/mail/in.txt");
  EXPECT_EQ(host->messageBoxes[0].flags, MB_OKCANCEL);
  // A null caption reaches the host as "Error".
  EXPECT_EQ(host->messageBoxes[1].caption, "Error");
}

// The reason set goes with the next box the application asks for, and with
// that one alone, shown or not.
TEST_F(ServicesTest, AMessagesReasonGoesWithTheNextBoxAlone) {
  platform::SetMessageReason(ENOENT);
  MessageBox(nullptr, "Unable to Open Input File", "in.txt", MB_OKCANCEL);
  EXPECT_EQ(platform::MessageBoxReason(), 0);  // no box stands
  MessageBox(nullptr, "No Data to Decode", "in.txt", MB_OKCANCEL);
  // This reason is used up by the box asked for while no host is set, so "after" must carry 0 and
  // not EACCES.
  platform::SetMessageReason(EACCES);
  platform::SetHost(nullptr);
  MessageBox(nullptr, "not shown", "c", MB_OK);
  platform::SetHost(host.get());
  MessageBox(nullptr, "after", "c", MB_OK);
  // Four boxes were asked for; the one without a host was not recorded.
  ASSERT_EQ(host->messageBoxes.size(), 3u);
  EXPECT_EQ(host->messageBoxes[0].reason, ENOENT);
  EXPECT_EQ(host->messageBoxes[1].reason, 0);
  EXPECT_EQ(host->messageBoxes[2].reason, 0);
}

struct NoHostCase {
  UINT flags;
  int answer;
};
void PrintTo(const NoHostCase& c, std::ostream* os) { *os << "flags " << c.flags; }

class NoHostBoxTest : public ServicesTest, public testing::WithParamInterface<NoHostCase> {};

TEST_P(NoHostBoxTest, WithoutAHostABoxGivesTheCautiousAnswer) {
  platform::SetHost(nullptr);
  EXPECT_EQ(MessageBox(nullptr, "t", "c", GetParam().flags), GetParam().answer);
}

// The answer is the one that declines wherever the buttons offer it. The last case adds an icon
// flag, so the choice must go by the button bits and not by the whole value.
INSTANTIATE_TEST_SUITE_P(Flags, NoHostBoxTest,
                         testing::Values(NoHostCase{MB_OK, IDOK}, NoHostCase{MB_OKCANCEL, IDCANCEL},
                                         NoHostCase{MB_YESNO | MB_ICONEXCLAMATION, IDNO}));

// The help file is looked for in the places the program handed the layer,
// here two, of which the second holds it.
TEST_F(ServicesTest, WinHelpFindsTheHelpFileAndAsksTheHost) {
  ::mkdir(Path("help").c_str(), 0755);
  WriteFile(Path("help/probe.hlp"), "help");
  platform::SetHelpFilePlaces({Path("none/"), Path("help/")});
  EXPECT_TRUE(WinHelp(nullptr, "probe.hlp", HELP_INDEX, 0));
  EXPECT_TRUE(WinHelp(nullptr, "probe.hlp", HELP_QUIT, 0));
  EXPECT_TRUE(WinHelp(nullptr, "/opt/help/other.hlp", HELP_INDEX, 0));
  // True says that the host was asked, not that the file exists.
  EXPECT_TRUE(WinHelp(nullptr, "missing.hlp", HELP_INDEX, 0));
  ASSERT_EQ(host->helpCalls.size(), 4u);
  EXPECT_EQ(host->helpCalls[0].first, Path("help/probe.hlp"));
  EXPECT_EQ(host->helpCalls[0].second, HELP_INDEX);
  EXPECT_EQ(host->helpCalls[1].first, Path("help/probe.hlp"));
  EXPECT_EQ(host->helpCalls[1].second, HELP_QUIT);
  EXPECT_EQ(host->helpCalls[2].first, "/opt/help/other.hlp");  // a path is taken as it is
  EXPECT_EQ(host->helpCalls[3].first, Path("none/missing.hlp"));  // in the first place, for the viewer to report
  // With no host there is nobody to show the help, and the call returns false even for a file that
  // is there.
  platform::SetHost(nullptr);
  EXPECT_FALSE(WinHelp(nullptr, "probe.hlp", HELP_INDEX, 0));
}

}  // namespace
