// The small routines the shell, the encoder and the decoder share: paths,
// line reads, the progress routine with its message pump, and the title.
#include <cstring>
#include <string>
#include <vector>

#include "core/bar.h"
#include "platform/api.h"
#include "core/helpers.h"
#include "tests/support/test_support.h"

namespace helpers_tests {
namespace {

using testing_support::WriteFile;

struct Parts {
  std::string drive, dir, name, ext;
  bool operator==(const Parts&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Parts& p) {
  return os << "{" << p.drive << "|" << p.dir << "|" << p.name << "|" << p.ext << "}";
}
Parts Split(const std::string& path) {
  char drive[4], dir[kPathSize], name[kPathSize], ext[kPathSize];
  std::memset(drive, 'x', sizeof drive);
  SplitPath(path.c_str(), drive, dir, name, ext);
  return {drive, dir, name, ext};
}

TEST(SplitPath, GivesDriveDirectoryNameAndExtension) {
  struct Case {
    const char* path;
    Parts parts;
  } cases[] = {
      {"C:\\MAIL\\IN.TXT", {"C:", "\\MAIL\\", "IN", ".TXT"}},
      {"MAIL\\IN.B64", {"", "MAIL\\", "IN", ".B64"}},
      {"A.B.TXT", {"", "", "A.B", ".TXT"}},
      {"C:\\X.DIR\\FILE", {"C:", "\\X.DIR\\", "FILE", ""}},
      {"C:IN.TXT", {"C:", "", "IN", ".TXT"}},
      {"C:", {"C:", "", "", ""}},
      // This platform's separator.
      {"/home/ann/mail/in.txt", {"", "/home/ann/mail/", "in", ".txt"}},
      {"mail/in.b64", {"", "mail/", "in", ".b64"}},
      {"/x.dir/file", {"", "/x.dir/", "file", ""}},
      {"/", {"", "/", "", ""}},
      {"a/b\\c.d", {"", "a/b\\", "c", ".d"}},
      {"a\\b/c.d", {"", "a\\b/", "c", ".d"}},
      // The last dot after the directory starts the extension, wherever it is.
      {"dir/.profile", {"", "dir/", "", ".profile"}},
      {"FILE.", {"", "", "FILE", "."}},
      {"", {"", "", "", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.path), c.parts) << c.path;
}

// Parts of any path the platform takes fit their buffers; a longer text is
// taken up to the buffer size and no further.
TEST(SplitPath, LongPathsStayInsideTheBuffers) {
  std::string name(kPathSize - 1 - 5, 'n');
  EXPECT_EQ(Split("/d/" + name + ".x"), (Parts{"", "/d/", name, ".x"}));
  std::string tooLong = "/d/" + std::string(kPathSize + 500, 'n') + ".x";
  Parts p = Split(tooLong);
  EXPECT_EQ(p.dir, "/d/");
  EXPECT_EQ(p.name.size(), static_cast<std::size_t>(kPathSize - 1 - 3));
  EXPECT_EQ(p.ext, "");
}

TEST(DirectoryOfPath, GivesDriveAndDirectory) {
  EXPECT_EQ(DirectoryOfPath("C:\\IN.TXT"), "C:\\");
  EXPECT_EQ(DirectoryOfPath("C:\\MAIL\\IN.TXT"), "C:\\MAIL\\");
  EXPECT_EQ(DirectoryOfPath("IN.TXT"), "");
  EXPECT_EQ(DirectoryOfPath("/home/ann/in.txt"), "/home/ann/");
  EXPECT_EQ(DirectoryOfPath("/in.txt"), "/");
  EXPECT_EQ(DirectoryOfPath(""), "");
}

TEST(IsEncodedFileName, TellsTheDecodedExtensionsAndNamesInAnyCase) {
  const struct {
    const char* path;
    bool decoded;
  } cases[] = {
      {"NOTES.TXT", true},        {"notes.txt", true},      {"PART.B64", true},
      {"x.Enc", true},            {"/home/ann/mail.tXt", true}, {"C:\\IN\\A.ENC", true},
      // Saved mail: one message, or a mailbox of many.
      {"letter.eml", true},       {"LETTER.EML", true},     {"/home/ann/Inbox.mbox", true},
      {"Archive.MBox", true},     {"a.b.mbox", true},       {"C:\\MAIL\\OLD.MBOX", true},
      {"PHOTO.JPG", false},       {"README", false},        {"PART.B64X", false},
      {"PART.B6", false},         {"TXT", false},           {"mail.txt/file", false},
      {"", false},                {"x.t\xD8t", false},      {"mbox", false},
      {"letter.em", false},       {"letter.emlx", false},   {"box.mbo", false},
      {"box.mboxes", false},      {"box.mbox.gz", false},   {"Inbox.mbox/cur", false},
      {".mbox", true},  // a name of its extension alone, as SplitPath splits it
      // The files of the other encodings and containers read out.
      {"photo.ync", true},        {"PHOTO.YENC", true},     {"a.uue", true},
      {"A.UU", true},             {"app.Hqx", true},        {"note.msg", true},
      {"smime.p7m", true},        {"x.TNEF", true},         {"winmail.dat", true},
      {"/tmp/in/WinMail.DAT", true}, {"C:\\IN\\WINMAIL.DAT", true},
      {"other.dat", false},       {"xwinmail.dat", false},  {"winmail.dat.gz", false},
      {"a.uuex", false},          {"a.u", false},           {"photo.yen", false},
      {"winmail.dat/x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsEncodedFileName(c.path), c.decoded) << c.path;
}

class HelperTest : public testing_support::AppTest {
 protected:
  Stream* Open(const std::string& bytes) {
    WriteFile(*dir / "lines", bytes);
    in = platform::StreamOpen((*dir / "lines").c_str(), "rb");
    EXPECT_NE(in, nullptr);
    return in;
  }
  void TearDown() override {
    if (in != nullptr) platform::StreamClose(in);
    AppTest::TearDown();
  }
  // The lines ReadLine gives until it gives none.
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    char buffer[kLineSize];
    while (ReadLine(buffer, in)) lines.push_back(buffer);
    return lines;
  }
  Stream* in = nullptr;
};

TEST_F(HelperTest, ReadLineGivesLinesInPiecesOf79Bytes) {
  using Lines = std::vector<std::string>;
  std::string hundred(100, 'h');
  std::string long79(79, 's');
  struct Case {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {hundred + "\r\n", {hundred.substr(0, 79), hundred.substr(79) + "\r\n"}},
      {"one\r\ntwo\nthree", {"one\r\n", "two\n", "three"}},
      {long79 + "\n", {long79, "\n"}},
      {long79.substr(1) + "\n", {long79.substr(1) + "\n"}},
      {"\n\n", {"\n", "\n"}},
      // A lone CR ends a line as LF and CR LF do.
      {"one\rtwo\r\nthree\r\rfour\r", {"one\r", "two\r\n", "three\r", "\r", "four\r"}},
      {long79.substr(1) + "\rx", {long79.substr(1) + "\r", "x"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    Open(c.bytes);
    EXPECT_EQ(this->Lines(), c.lines);
    platform::StreamClose(in);
    in = nullptr;
  }
}

TEST_F(HelperTest, ReadLineLeavesTheBufferAtTheEndAndOnAReadError) {
  char buffer[kLineSize] = "old";
  Open("");
  EXPECT_FALSE(ReadLine(buffer, in));
  EXPECT_STREQ(buffer, "old");
  platform::StreamClose(in);
  // /proc/self/mem is a regular file whose first read fails.
  in = platform::StreamOpen("/proc/self/mem", "rb");
  ASSERT_NE(in, nullptr);
  EXPECT_FALSE(ReadLine(buffer, in));
  EXPECT_STREQ(buffer, "old");
}

// ---- Progress, pump and title ----

struct Seen {
  int user = 0;         // WM_USER messages dispatched
  int paints = 0;
  int erasedPaints = 0;  // paints that found the background erased
};
Seen seen;

// Paints the client area black, so a later paint can tell whether the
// background was erased before it.
LRESULT WatchingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_USER:
      ++seen.user;
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      ++seen.paints;
      if (platform::ClientPixels(h)[0] != 0) ++seen.erasedPaints;
      RECT all;
      GetClientRect(h, &all);
      FillRect(dc, &all, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      EndPaint(h, &ps);
      return 0;
    }
  }
  return DefWindowProc(h, m, w, l);
}

class ProgressTest : public testing_support::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    window = MakeMainWindow(WatchingProc);
    UpdateWindow(window);  // the first paint, erased, out of the way
    seen = Seen{};
  }
  // The paints that the invalidations so far cause.
  Seen Repaint() {
    seen = Seen{};
    UpdateWindow(window);
    return seen;
  }
  void Advance(int n) {
    for (int i = 0; i < n; ++i) AdvanceProgress();
  }
  HWND window = nullptr;
};

TEST_F(ProgressTest, BarStepsWhenTheCounterEqualsBytesPerStep) {
  appState.bytesPerStep = 3;
  Advance(2);
  EXPECT_EQ(appState.stepCounter, 2u);
  EXPECT_EQ(appState.progressSteps, 0);
  EXPECT_EQ(Repaint().paints, 0);
  Advance(1);
  EXPECT_EQ(appState.stepCounter, 0u);
  EXPECT_EQ(appState.progressSteps, 1);
  Seen s = Repaint();
  EXPECT_EQ(s.paints, 1);
  EXPECT_EQ(s.erasedPaints, 0);  // the bar only grows: painted over the old one

  // Full: the width stays, the window is still asked to repaint.
  appState.progressSteps = kBarSteps;
  Advance(3);
  EXPECT_EQ(appState.progressSteps, kBarSteps);
  EXPECT_EQ(Repaint().paints, 1);

  // A test for equality: a counter already past bytesPerStep does not step.
  appState.stepCounter = 10;
  appState.progressSteps = 5;
  Advance(20);
  EXPECT_EQ(appState.stepCounter, 30u);
  EXPECT_EQ(appState.progressSteps, 5);
  EXPECT_EQ(Repaint().paints, 0);

  // bytesPerStep 0 (an input under 302 units): the bar never moves.
  appState.bytesPerStep = 0;
  appState.stepCounter = 0;
  Advance(1000);
  EXPECT_EQ(appState.progressSteps, 5);
}

TEST_F(ProgressTest, OneMessageIsLetThroughEvery100Units) {
  appState.bytesPerStep = 0;
  for (int i = 0; i < 3; ++i) PostMessage(window, WM_USER, 0, 0);
  Advance(99);
  EXPECT_EQ(seen.user, 0);
  EXPECT_EQ(appState.pumpCounter, 99);
  Advance(1);
  EXPECT_EQ(seen.user, 1);
  EXPECT_EQ(appState.pumpCounter, 0);
  Advance(100);
  EXPECT_EQ(seen.user, 2);
  EXPECT_EQ(appState.stepCounter, 200u);
}

TEST_F(ProgressTest, PumpTakesAtMostOneMessageAndKeepsTheQuitRequest) {
  PumpMessages();  // nothing waiting: returns at once
  EXPECT_EQ(seen.user, 0);
  PostMessage(window, WM_USER, 0, 0);
  PostMessage(window, WM_USER, 0, 0);
  PumpMessages();
  EXPECT_EQ(seen.user, 1);
  PumpMessages();
  EXPECT_EQ(seen.user, 2);

  // The window closed in the middle of a job: the main loop still ends.
  PostQuitMessage(3);
  PumpMessages();
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(ProgressTest, TitleShowsTheJobThenTheApplicationAgain) {
  host->titles.clear();
  InvalidateRect(window, nullptr, FALSE);
  SetJobTitle("encoding ", "PHOTO.JPG");
  EXPECT_STREQ(appState.titleText, "encoding PHOTO.JPG");
  EXPECT_EQ(platform::WindowTitle(window), "encoding PHOTO.JPG");
  EXPECT_EQ(seen.paints, 1);  // repainted at once
  EXPECT_EQ(Repaint().paints, 0);

  RestoreTitle();
  EXPECT_STREQ(appState.titleText, "Ondrix");
  EXPECT_EQ(platform::WindowTitle(window), "Ondrix");
  Seen s = Repaint();
  EXPECT_EQ(s.paints, 1);
  EXPECT_EQ(s.erasedPaints, 1);
  EXPECT_EQ(host->titles, (std::vector<std::string>{"encoding PHOTO.JPG", "Ondrix"}));

  // A name of any length the platform takes is shown whole; a longer text
  // is cut at the end of the buffer.
  std::string name(kPathSize - 1, 'n');
  SetJobTitle("decoding ", name.c_str());
  EXPECT_EQ(std::string(appState.titleText), "decoding " + name);
  SetJobTitle("decoding ", (name + "more").c_str());
  EXPECT_EQ(std::strlen(appState.titleText), static_cast<std::size_t>(kTitleSize - 1));
}

TEST(CopyWhole, CopiesWhatFitsWholeAndLeavesTheBufferOtherwise) {
  char buffer[6];
  EXPECT_TRUE(CopyWhole(buffer, "abc", sizeof buffer));
  EXPECT_STREQ(buffer, "abc");
  EXPECT_TRUE(CopyWhole(buffer, "abcde", sizeof buffer));  // exactly fits with its NUL
  EXPECT_STREQ(buffer, "abcde");
  EXPECT_FALSE(CopyWhole(buffer, "abcdef", sizeof buffer));  // never cut
  EXPECT_STREQ(buffer, "abcde");
  EXPECT_TRUE(CopyWhole(buffer, nullptr, sizeof buffer));
  EXPECT_STREQ(buffer, "");
  buffer[0] = 'z';
  EXPECT_FALSE(CopyWhole(buffer, "", 0));  // no room at all: nothing written
  EXPECT_EQ(buffer[0], 'z');
}

}  // namespace
}  // namespace helpers_tests
