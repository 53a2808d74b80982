// Byte streams: modes and the CR LF rule, the temporary file renamed into
// place, failures that leave the target alone, read positions, line reads,
// and the files a read must refuse.
#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "platform/testing.h"
#include "tests/platform/layer_fixture.h"

namespace {

using platform::Stream;
using testing_support::Exists;
using testing_support::ListDir;
using testing_support::RandomBytes;
using testing_support::ReadFile;
using testing_support::WriteFile;

class StreamTest : public layer_test::LayerTest {
 protected:
  std::string Path(const std::string& name) const { return *dir / name; }
  // Everything left to read, a byte at a time.
  static std::string Rest(Stream* s) {
    std::string out;
    for (int c; (c = platform::StreamGetc(s)) != platform::kEndOfStream;) out += static_cast<char>(c);
    return out;
  }
};

struct ModeCase {
  const char* mode;
  bool opens;
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << '"' << c.mode << '"'; }

class StreamModeTest : public StreamTest, public testing::WithParamInterface<ModeCase> {};

TEST_P(StreamModeTest, OnlyTheReadAndWriteModesOpen) {
  WriteFile(Path("f"), "x");
  Stream* s = platform::StreamOpen(Path("f").c_str(), GetParam().mode);
  EXPECT_EQ(s != nullptr, GetParam().opens);
  if (s) platform::StreamDiscard(s);
  EXPECT_EQ(ReadFile(Path("f")), "x");
}

INSTANTIATE_TEST_SUITE_P(Modes, StreamModeTest,
                         testing::Values(ModeCase{"rb", true}, ModeCase{"r", true}, ModeCase{"wb", true},
                                         ModeCase{"w", true}, ModeCase{"a", false}, ModeCase{"r+", false},
                                         ModeCase{"", false}));

TEST_F(StreamTest, NoPathOrModeOpensNothing) {
  EXPECT_EQ(platform::StreamOpen(nullptr, "rb"), nullptr);
  EXPECT_EQ(platform::StreamOpen("", "wb"), nullptr);
  EXPECT_EQ(platform::StreamOpen(Path("f").c_str(), nullptr), nullptr);
  EXPECT_EQ(platform::StreamOpen(Path("missing").c_str(), "rb"), nullptr);
}

// Every way of writing follows the same rule: "w" turns each LF into CR LF
// (a CR already there stays), "wb" writes the bytes as given.
struct LineEndCase {
  const char* name;
  std::string given;
  std::string text;
};
void PrintTo(const LineEndCase& c, std::ostream* os) { *os << c.name; }

class LineEndTest : public StreamTest, public testing::WithParamInterface<LineEndCase> {};

TEST_P(LineEndTest, TextStreamsWriteEachLineFeedAsCrLf) {
  const LineEndCase& c = GetParam();
  const std::vector<std::pair<const char*, std::function<void(Stream*)>>> writers = {
      {"putc", [&](Stream* s) { for (char ch : c.given) platform::StreamPutc(s, static_cast<unsigned char>(ch)); }},
      {"write", [&](Stream* s) { platform::StreamWrite(s, c.given.data(), c.given.size()); }},
      {"puts", [&](Stream* s) { platform::StreamPuts(s, c.given.c_str()); }},
  };
  for (const auto& [how, write] : writers) {
    if (std::string(how) == "puts" && c.given.find('\0') != std::string::npos) continue;
    for (const char* mode : {"w", "wb"}) {
      Stream* s = platform::StreamOpen(Path("out").c_str(), mode);
      ASSERT_NE(s, nullptr);
      write(s);
      std::string expected = std::string(mode) == "w" ? c.text : c.given;
      EXPECT_EQ(platform::StreamTell(s), static_cast<std::int64_t>(expected.size())) << how << " " << mode;
      ASSERT_TRUE(platform::StreamClose(s));
      EXPECT_EQ(ReadFile(Path("out")), expected) << how << " " << mode;
    }
  }
}

std::string Lines(std::size_t count, std::size_t width, const char* end) {
  std::string s;
  for (std::size_t i = 0; i < count; ++i) s += std::string(width, static_cast<char>('A' + i % 26)) + end;
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LineEndTest,
    testing::Values(LineEndCase{"NoLineFeed", "abc", "abc"},
                    LineEndCase{"OneLine", "Mime-Version: 1.0\n", "Mime-Version: 1.0\r\n"},
                    LineEndCase{"EmptyLines", "\n\n", "\r\n\r\n"},
                    LineEndCase{"CrAlreadyThere", "a\r\nb", "a\r\r\nb"},
                    LineEndCase{"BinaryBytes", std::string("\0\xff\n\x80", 4), std::string("\0\xff\r\n\x80", 5)},
                    // Long enough to fill the buffer several times, with a CR LF on each boundary.
                    LineEndCase{"ManyBufferFuls", Lines(12000, 72, "\n"), Lines(12000, 72, "\r\n")}),
    [](const testing::TestParamInfo<LineEndCase>& i) { return std::string(i.param.name); });

// Where the file system offers unnamed files, the written file has no name
// until it is complete; otherwise a hidden one beside the target.
class TemporaryKindTest : public StreamTest, public testing::WithParamInterface<bool> {};

TEST_P(TemporaryKindTest, AWrittenFileAppearsUnderItsNameOnlyWhenClosed) {
  bool unnamed = GetParam();
  platform::SetUnnamedTemporaryFilesForTests(unnamed);
  WriteFile(Path("out.b64"), "old");
  Stream* s = platform::StreamOpen(Path("out.b64").c_str(), "w");
  ASSERT_NE(s, nullptr);
  platform::StreamWrite(s, std::string(400000, 'x').data(), 400000);  // some of it is on disk already
  EXPECT_EQ(ReadFile(Path("out.b64")), "old");
  std::vector<std::string> names = ListDir(dir->path());
  if (unnamed) {
    EXPECT_EQ(names, std::vector<std::string>{"out.b64"});
  } else {
    ASSERT_EQ(names.size(), 2u);
    // Hidden, beside the target, marked with the program's name.
    EXPECT_EQ(names[0].rfind(std::string(".out.b64.") + layer_test::kProgramName + "-", 0), 0u) << names[0];
  }
  ASSERT_TRUE(platform::StreamClose(s));
  EXPECT_EQ(ReadFile(Path("out.b64")), std::string(400000, 'x'));
  EXPECT_EQ(ListDir(dir->path()), std::vector<std::string>{"out.b64"});
}

INSTANTIATE_TEST_SUITE_P(Kinds, TemporaryKindTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Unnamed" : "Named"; });

// A name that was free when the write opened is taken before it closes: by a
// file, or by a link planted at it. The closed file replaces either, and
// nothing is written through the link.
TEST_P(TemporaryKindTest, ANameTakenWhileWritingIsReplacedNeverWrittenThrough) {
  platform::SetUnnamedTemporaryFilesForTests(GetParam());
  for (bool link : {false, true}) {
    SCOPED_TRACE(link ? "link" : "file");
    WriteFile(Path("victim"), "victim");
    Stream* s = platform::StreamOpen(Path("out.bin").c_str(), "wb");
    ASSERT_NE(s, nullptr);
    platform::StreamPuts(s, "new bytes");
    if (link) ASSERT_EQ(::symlink("victim", Path("out.bin").c_str()), 0);
    else WriteFile(Path("out.bin"), "someone else's");
    ASSERT_TRUE(platform::StreamClose(s));
    struct stat st;
    ASSERT_EQ(::lstat(Path("out.bin").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadFile(Path("out.bin")), "new bytes");
    EXPECT_EQ(ReadFile(Path("victim")), "victim");
    EXPECT_EQ(ListDir(dir->path()), (std::vector<std::string>{"out.bin", "victim"}));
    ::unlink(Path("out.bin").c_str());
  }
}

TEST_F(StreamTest, DiscardLeavesTheTargetAsItWas) {
  WriteFile(Path("kept"), "old");
  Stream* s = platform::StreamOpen(Path("kept").c_str(), "wb");
  platform::StreamPuts(s, "new");
  platform::StreamDiscard(s);
  s = platform::StreamOpen(Path("fresh").c_str(), "wb");
  platform::StreamPuts(s, "new");
  platform::StreamDiscard(s);
  EXPECT_EQ(ReadFile(Path("kept")), "old");
  EXPECT_EQ(ListDir(dir->path()), std::vector<std::string>{"kept"});
}

// A scratch file is read back as written, larger than the buffer, and
// leaves nothing in the temporary directory, open or closed or discarded.
TEST_F(StreamTest, AScratchFileIsReadBackWholeAndLeavesNothing) {
  std::string scratchDir = Path("tmp");
  ASSERT_EQ(::mkdir(scratchDir.c_str(), 0700), 0);
  const char* saved = std::getenv("TMPDIR");
  std::string savedValue = saved != nullptr ? saved : "";
  ::setenv("TMPDIR", scratchDir.c_str(), 1);
  const std::string bytes = RandomBytes(3 << 20, 8);
  for (bool discard : {false, true}) {
    Stream* s = platform::StreamOpenScratch();
    ASSERT_NE(s, nullptr);
    platform::StreamWrite(s, bytes.data(), bytes.size());
    EXPECT_TRUE(ListDir(scratchDir).empty());
    ASSERT_TRUE(platform::StreamScratchToReading(s));
    EXPECT_EQ(Rest(s), bytes);
    if (discard) platform::StreamDiscard(s);
    else EXPECT_TRUE(platform::StreamClose(s));
    EXPECT_TRUE(ListDir(scratchDir).empty());
  }
  if (saved != nullptr) ::setenv("TMPDIR", savedValue.c_str(), 1);
  else ::unsetenv("TMPDIR");
}

// The file size limit makes a write fail part-way, as a full disk would.
TEST_F(StreamTest, AFailedWriteClosesWithFalseAndLeavesTheTargetUntouched) {
  WriteFile(Path("target"), "old");
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct sigaction ignore {}, savedAction{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &savedAction);
  struct rlimit small = saved;
  small.rlim_cur = 100000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

  Stream* s = platform::StreamOpen(Path("target").c_str(), "wb");
  bool opened = s != nullptr;
  bool closed = true;
  int error = 0;
  if (opened) {
    std::string data = RandomBytes(600000, 7);
    platform::StreamWrite(s, data.data(), data.size());
    closed = platform::StreamClose(s, &error);
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &savedAction, nullptr);

  ASSERT_TRUE(opened);
  EXPECT_FALSE(closed);
  EXPECT_EQ(error, EFBIG);  // the failed write's reason
  EXPECT_EQ(ReadFile(Path("target")), "old");
  EXPECT_EQ(ListDir(dir->path()), std::vector<std::string>{"target"});
}

// Each with the reason the kernel gives.
TEST_F(StreamTest, WritingFailsForAMissingDirectoryOrADirectoryTarget) {
  ::mkdir(Path("sub").c_str(), 0755);
  int error = 0;
  EXPECT_EQ(platform::StreamOpen(Path("gone/out.b64").c_str(), "w", &error), nullptr);
  EXPECT_EQ(error, ENOENT);
  EXPECT_EQ(platform::StreamOpen(Path("sub").c_str(), "wb", &error), nullptr);
  EXPECT_EQ(error, EISDIR);
  EXPECT_EQ(platform::StreamOpen((Path("sub") + "/").c_str(), "wb", &error), nullptr);
  EXPECT_EQ(error, EISDIR);
  EXPECT_EQ(ListDir(dir->path()), std::vector<std::string>{"sub"});
  EXPECT_TRUE(ListDir(Path("sub")).empty());
}

// Reading must never wait: a FIFO without a writer would block the job.
// A directory is refused with the reason its read gives; a FIFO, which the
// layer refuses of its own, with none.
TEST_F(StreamTest, ReadingRefusesADirectoryAndAFifo) {
  ::mkdir(Path("sub").c_str(), 0755);
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
  int error = 0;
  EXPECT_EQ(platform::StreamOpen(Path("sub").c_str(), "rb", &error), nullptr);
  EXPECT_EQ(error, EISDIR);
  EXPECT_EQ(platform::StreamOpen(Path("fifo").c_str(), "rb", &error), nullptr);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(platform::StreamOpen(Path("fifo").c_str(), "r"), nullptr);
  EXPECT_EQ(platform::StreamOpen(Path("missing").c_str(), "rb", &error), nullptr);
  EXPECT_EQ(error, ENOENT);
}

// The file a stream reads is changed behind its back: a seek inside the
// buffer still gives the buffered bytes, one outside it reads the file.
TEST_F(StreamTest, ASeekInsideTheBufferDoesNotReadAgain) {
  const std::size_t size = platform::kStreamBufferSize + 50000;
  WriteFile(Path("in"), std::string(size, 'a'));
  Stream* s = platform::StreamOpen(Path("in").c_str(), "rb");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(platform::StreamGetc(s), 'a');
  for (int i = 0; i < 9; ++i) platform::StreamGetc(s);
  std::int64_t at = platform::StreamTell(s);
  EXPECT_EQ(at, 10);

  int fd = ::open(Path("in").c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, "b", 1, 10), 1);
  ASSERT_EQ(::pwrite(fd, "c", 1, static_cast<off_t>(size - 1)), 1);
  ::close(fd);

  EXPECT_EQ(platform::StreamGetc(s), 'a');  // buffered before the change
  ASSERT_TRUE(platform::StreamSeek(s, at));
  EXPECT_EQ(platform::StreamGetc(s), 'a');
  ASSERT_TRUE(platform::StreamSeek(s, static_cast<std::int64_t>(size - 1)));  // outside: read
  EXPECT_EQ(platform::StreamGetc(s), 'c');
  ASSERT_TRUE(platform::StreamSeek(s, at));  // now outside the buffer too
  EXPECT_EQ(platform::StreamGetc(s), 'b');
  EXPECT_EQ(platform::StreamTell(s), at + 1);
  EXPECT_TRUE(platform::StreamClose(s));
}

TEST_F(StreamTest, APositionTakenEarlierIsRestoredAlsoAfterTheEnd) {
  std::string data = RandomBytes(platform::kStreamBufferSize * 2 + 123, 3);
  WriteFile(Path("in"), data);
  Stream* s = platform::StreamOpen(Path("in").c_str(), "rb");
  ASSERT_NE(s, nullptr);
  for (std::size_t i = 0; i < 1000; ++i) platform::StreamGetc(s);
  std::int64_t part = platform::StreamTell(s);
  EXPECT_EQ(Rest(s), data.substr(1000));
  EXPECT_TRUE(platform::StreamAtEnd(s));
  EXPECT_EQ(platform::StreamTell(s), static_cast<std::int64_t>(data.size()));
  ASSERT_TRUE(platform::StreamSeek(s, part));
  EXPECT_FALSE(platform::StreamAtEnd(s));
  EXPECT_EQ(Rest(s), data.substr(1000));
  EXPECT_FALSE(platform::StreamSeek(s, -1));
  EXPECT_TRUE(platform::StreamClose(s));
}

// Lines of at most 79 bytes, as the application reads them.
struct LineCase {
  const char* name;
  std::string file;
  std::vector<std::string> lines;
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class ReadLineTest : public StreamTest, public testing::WithParamInterface<LineCase> {};

TEST_P(ReadLineTest, LinesComeBackThroughTheirLineFeedInPiecesOf79Bytes) {
  const LineCase& c = GetParam();
  WriteFile(Path("in"), c.file);
  Stream* s = platform::StreamOpen(Path("in").c_str(), "rb");
  ASSERT_NE(s, nullptr);
  std::int64_t offset = 0;
  for (const std::string& expected : c.lines) {
    char line[80];
    ASSERT_EQ(platform::StreamReadLine(s, line, 79), expected.size());
    EXPECT_EQ(std::string(line, expected.size()), expected);
    EXPECT_EQ(line[expected.size()], 0);
    offset += static_cast<std::int64_t>(expected.size());
    EXPECT_EQ(platform::StreamTell(s), offset);
  }
  char line[80] = "untouched";
  EXPECT_EQ(platform::StreamReadLine(s, line, 79), 0u);
  EXPECT_STREQ(line, "untouched");  // no line: the buffer keeps what it held
  EXPECT_FALSE(platform::StreamFailed(s));
  EXPECT_TRUE(platform::StreamClose(s));
}

// Lines of 79 bytes and LF that run across every refill of the stream buffer.
LineCase AcrossRefills() {
  LineCase c{"AcrossRefills", "", {}};
  for (std::size_t i = 0; c.file.size() < platform::kStreamBufferSize * 3; ++i) {
    std::string line = std::string(78, static_cast<char>('a' + i % 26)) + "\n";
    c.file += line;
    c.lines.push_back(line.substr(0, 79));
  }
  return c;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadLineTest,
    testing::Values(LineCase{"Empty", "", {}},
                    LineCase{"A100ByteLineWithCrLf", std::string(100, 'x') + "\r\n",
                             {std::string(79, 'x'), std::string(21, 'x') + "\r\n"}},
                    LineCase{"Exactly79BytesThenLf", std::string(79, 'y') + "\n", {std::string(79, 'y'), "\n"}},
                    LineCase{"LastLineWithoutLf", "one\ntwo", {"one\n", "two"}},
                    LineCase{"EmptyLines", "\n\r\n\n", {"\n", "\r\n", "\n"}},
                    LineCase{"NulInsideALine", std::string("a\0b\n", 4), {std::string("a\0b\n", 4)}},
                    AcrossRefills()),
    [](const testing::TestParamInfo<LineCase>& i) { return std::string(i.param.name); });

TEST_F(StreamTest, ALineLongerThanTheWholeBufferComesBackWhole) {
  std::string longLine = RandomBytes(platform::kStreamBufferSize + 1000, 5);
  for (char& ch : longLine)
    if (ch == '\n') ch = ' ';
  WriteFile(Path("in"), "x\n" + longLine + "\nend\n");
  Stream* s = platform::StreamOpen(Path("in").c_str(), "rb");
  std::string buffer(longLine.size() + 10, '\0');
  ASSERT_EQ(platform::StreamReadLine(s, buffer.data(), buffer.size() - 1), 2u);
  ASSERT_EQ(platform::StreamReadLine(s, buffer.data(), buffer.size() - 1), longLine.size() + 1);
  EXPECT_EQ(buffer.substr(0, longLine.size() + 1), longLine + "\n");
  ASSERT_EQ(platform::StreamReadLine(s, buffer.data(), buffer.size() - 1), 4u);
  EXPECT_EQ(buffer.substr(0, 4), "end\n");
  platform::StreamClose(s);
}

// Reading process memory at address 0 fails with an I/O error.
TEST_F(StreamTest, AReadErrorIsReportedAndEndsTheStream) {
  Stream* s = platform::StreamOpen("/proc/self/mem", "rb");
  ASSERT_NE(s, nullptr);
  char line[80] = "untouched";
  EXPECT_EQ(platform::StreamReadLine(s, line, 79), 0u);
  EXPECT_STREQ(line, "untouched");
  EXPECT_TRUE(platform::StreamFailed(s));
  EXPECT_EQ(platform::StreamError(s), EIO);
  EXPECT_FALSE(platform::StreamAtEnd(s));
  EXPECT_EQ(platform::StreamGetc(s), platform::kEndOfStream);
  int error = 0;
  EXPECT_FALSE(platform::StreamClose(s, &error));
  EXPECT_EQ(error, EIO);
}

TEST_F(StreamTest, ATargetWithTheLongestNameStillGetsItsTemporaryFile) {
  std::string name(255, 'n');
  Stream* s = platform::StreamOpen(Path(name).c_str(), "wb");
  ASSERT_NE(s, nullptr);
  platform::StreamPuts(s, "data");
  ASSERT_TRUE(platform::StreamClose(s));
  EXPECT_EQ(ReadFile(Path(name)), "data");
  EXPECT_EQ(ListDir(dir->path()), std::vector<std::string>{name});
}

// Run as root, whose writes the kernel does not strip of setuid, a replaced
// file's mode would make the new bytes a setuid program.
TEST_F(StreamTest, AReplacedFileGivesItsModeToNoNewFile) {
  for (mode_t mask : {022, 077}) {
    WriteFile(Path("tool"), "old");
    ASSERT_EQ(::chmod(Path("tool").c_str(), 04755), 0);
    mode_t saved = ::umask(mask);
    Stream* s = platform::StreamOpen(Path("tool").c_str(), "wb");
    ::umask(saved);
    ASSERT_NE(s, nullptr);
    platform::StreamPuts(s, "new");
    ASSERT_TRUE(platform::StreamClose(s));
    struct stat st;
    ASSERT_EQ(::lstat(Path("tool").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask) << std::oct << mask;
    EXPECT_EQ(ReadFile(Path("tool")), "new");
  }
}

// An output must not take the name of the input it is made from: not its
// path, not a hard link to it, not the link it was opened by. Another link to
// the input is only a name, replaced like any other, and the input survives.
TEST_F(StreamTest, AnOutputNamingTheInputIsRefusedByItsIdentity) {
  WriteFile(Path("mail.txt"), "input");
  ASSERT_EQ(::link(Path("mail.txt").c_str(), Path("hard.txt").c_str()), 0);
  ASSERT_EQ(::symlink("mail.txt", Path("opened-by").c_str()), 0);
  ASSERT_EQ(::symlink("mail.txt", Path("other-link").c_str()), 0);
  Stream* in = platform::StreamOpen(Path("opened-by").c_str(), "rb");
  ASSERT_NE(in, nullptr);
  for (const char* name : {"mail.txt", "hard.txt", "opened-by", "./mail.txt"}) {
    bool namesInput = false;
    Stream* out = platform::StreamOpenOutput(Path(name).c_str(), "wb", in, &namesInput, platform::TakenPolicy::kReplace);
    EXPECT_EQ(out, nullptr) << name;
    EXPECT_TRUE(namesInput) << name;
    if (out) platform::StreamDiscard(out);
  }
  bool namesInput = true;
  Stream* out = platform::StreamOpenOutput(Path("other-link").c_str(), "wb", in, &namesInput, platform::TakenPolicy::kReplace);
  ASSERT_NE(out, nullptr);
  EXPECT_FALSE(namesInput);
  platform::StreamPuts(out, "output");
  ASSERT_TRUE(platform::StreamClose(out));
  EXPECT_EQ(ReadFile(Path("other-link")), "output");
  EXPECT_EQ(ReadFile(Path("mail.txt")), "input");
  // A missing directory is no input: the open fails as for any output.
  out = platform::StreamOpenOutput(Path("gone/x").c_str(), "wb", in, &namesInput, platform::TakenPolicy::kReplace);
  EXPECT_EQ(out, nullptr);
  EXPECT_FALSE(namesInput);
  platform::StreamClose(in);
}

// The host learns of each output the moment it stands complete under its
// name, by its absolute path, and of nothing else: not of a dropped output or
// one that could not be opened, not of the settings file.
class InPlaceRecorder : public platform::ScriptedHost {
 public:
  void OutputInPlace(const std::string& path) override { inPlace.push_back(path); }
  std::vector<std::string> inPlace;
};

// The path told is spelt without "." or ".." components or doubled
// separators, however the target was.
TEST_F(StreamTest, TheHostIsToldOfEachOutputPutInPlace) {
  InPlaceRecorder recorder;  // the current host while it lives
  ::mkdir(Path("sub").c_str(), 0755);
  for (const char* name : {"written.bin", "dropped.bin", "gone/unopened.bin", "relative.bin", "./sub/..//spelt.bin"}) {
    bool relative = name[0] == 'r' || name[0] == '.';
    Stream* s = platform::StreamOpen(relative ? name : Path(name).c_str(), "wb");
    if (s == nullptr) continue;
    platform::StreamPuts(s, "bytes");
    if (std::string(name) == "dropped.bin") platform::StreamDiscard(s);
    else platform::StreamClose(s);
  }
  EXPECT_TRUE(WritePrivateProfileString("Options", "autoclose", "1", Path("probe.ini").c_str()));
  EXPECT_EQ(recorder.inPlace,
            (std::vector<std::string>{Path("written.bin"), Path("relative.bin"), Path("spelt.bin")}));
  EXPECT_EQ(ReadFile(Path("spelt.bin")), "bytes");
}

// An output that replaces nothing, whose name is taken (by a directory, by
// the input itself, or by a file made while it was written), says so at the
// close and stays open: no name refuses it, the host hears of nothing, and
// the same bytes then go under another name of the same directory, the one
// the host is told of.
TEST_F(StreamTest, AnOutputThatReplacesNothingWaitsForAFreeName) {
  InPlaceRecorder recorder;
  WriteFile(Path("mail.txt"), "input");
  ASSERT_EQ(::mkdir(Path("folder").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(Path("other").c_str(), 0755), 0);
  Stream* in = platform::StreamOpen(Path("mail.txt").c_str(), "rb");
  ASSERT_NE(in, nullptr);
  for (const char* name : {"folder", "mail.txt", "late.bin"}) {
    SCOPED_TRACE(name);
    for (bool part : {true, false}) {
      bool namesInput = true;
      Stream* out = part ? platform::StreamOpenPartOutput(Path(name).c_str(), in, platform::TakenPolicy::kKeep)
                         : platform::StreamOpenOutput(Path(name).c_str(), "wb", in, &namesInput,
                                                      platform::TakenPolicy::kKeep);
      ASSERT_NE(out, nullptr);
      EXPECT_FALSE(namesInput && !part);
      platform::StreamPuts(out, "output");
      if (std::string(name) == "late.bin") WriteFile(Path(name), "made meanwhile");
      EXPECT_EQ(platform::StreamOutputRefusal(out), platform::OutputRefusal::kNone);
      platform::OutputRefusal refusal = platform::OutputRefusal::kNone;
      ASSERT_FALSE(platform::StreamCloseOutput(out, &refusal));
      EXPECT_EQ(refusal, platform::OutputRefusal::kNameTaken);
      EXPECT_FALSE(platform::StreamRetargetOutput(out, Path("other/x.bin").c_str()));
      const std::string next = Path(std::string(name) + (part ? " (2)" : " (3)"));
      ASSERT_TRUE(platform::StreamRetargetOutput(out, next.c_str()));
      ASSERT_TRUE(platform::StreamCloseOutput(out, &refusal));
      EXPECT_EQ(ReadFile(next), "output");
      ASSERT_FALSE(recorder.inPlace.empty());
      EXPECT_EQ(recorder.inPlace.back(), next);
    }
  }
  EXPECT_EQ(recorder.inPlace.size(), 6u);
  EXPECT_EQ(ReadFile(Path("mail.txt")), "input");
  EXPECT_EQ(ReadFile(Path("late.bin")), "made meanwhile");
  EXPECT_EQ(ListDir(Path("folder")), std::vector<std::string>{});
  EXPECT_EQ(ListDir(Path("other")), std::vector<std::string>{});
  platform::StreamClose(in);
}

// A bare output name is created in the current directory of the moment the
// stream opens, even when a dialog changes the directory meanwhile.
TEST_F(StreamTest, ARelativeTargetStaysWhereItWasOpened) {
  ::mkdir(Path("elsewhere").c_str(), 0755);
  Stream* s = platform::StreamOpen("photo.gif", "wb");
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(platform::SetCurrentDirectory(Path("elsewhere").c_str()));
  platform::StreamPuts(s, "GIF89a");
  ASSERT_TRUE(platform::StreamClose(s));
  EXPECT_EQ(ReadFile(Path("photo.gif")), "GIF89a");
  EXPECT_TRUE(ListDir(Path("elsewhere")).empty());
}

TEST_F(StreamTest, TheEndIsMetOnlyByAReadPastTheLastByte) {
  WriteFile(Path("in"), "ab");
  Stream* s = platform::StreamOpen(Path("in").c_str(), "rb");
  EXPECT_EQ(platform::StreamGetc(s), 'a');
  EXPECT_EQ(platform::StreamBuffered(s), 1u);
  EXPECT_EQ(platform::StreamGetc(s), 'b');
  EXPECT_FALSE(platform::StreamAtEnd(s));
  EXPECT_EQ(platform::StreamGetc(s), platform::kEndOfStream);
  EXPECT_TRUE(platform::StreamAtEnd(s));
  EXPECT_FALSE(platform::StreamFailed(s));
  EXPECT_TRUE(platform::StreamClose(s));
  EXPECT_TRUE(Exists(Path("in")));
}

}  // namespace
