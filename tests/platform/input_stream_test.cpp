// Inputs read as they come: standard input of every kind, and a FIFO or a
// device named as an input. Each gives the bytes after where it stood, may
// be seeked back to a mark far behind the position (as the body reader
// does), and says why it could not be had.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/platform/layer_fixture.h"
#include "tests/support/pipe_feeder.h"

namespace {

using platform::InputFailure;
using platform::Stream;
using testing_support::PipeFeeder;
using testing_support::PipeOnStandardInput;
using testing_support::RandomBytes;
using testing_support::StandardInputFrom;
using testing_support::WriteFile;

class InputStreamTest : public layer_test::LayerTest {
 protected:
  std::string Path(const std::string& name) const { return *dir / name; }

  // Reads `s` as the body reader does: a little, a mark, on past two
  // buffers, back to the mark, then the rest; gives the bytes from the mark.
  static std::string ReadBackFromAMark(Stream* s, std::size_t before) {
    for (std::size_t i = 0; i < before; ++i) platform::StreamGetc(s);
    std::int64_t mark = platform::StreamTell(s);
    for (std::size_t i = 0; i < 2 * platform::kStreamBufferSize + 10; ++i) platform::StreamGetc(s);
    EXPECT_TRUE(platform::StreamSeek(s, mark));
    std::string rest;
    for (int c; (c = platform::StreamGetc(s)) != platform::kEndOfStream;) rest += static_cast<char>(c);
    return rest;
  }
};

enum class Source { kFileAtItsOffset, kPipe, kNonBlockingPipe, kSocket };

struct StandardInputCase {
  const char* label;
  Source source;
};

const StandardInputCase kStandardInputCases[] = {
    {"FileAtItsOffset", Source::kFileAtItsOffset},
    {"Pipe", Source::kPipe},
    {"NonBlockingPipe", Source::kNonBlockingPipe},
    {"Socket", Source::kSocket},
};

void PrintTo(const StandardInputCase& c, std::ostream* os) { *os << c.label; }

class StandardInputStreamTest : public InputStreamTest, public ::testing::WithParamInterface<StandardInputCase> {};

TEST_P(StandardInputStreamTest, GivesTheBytesAfterWhereItStoodAndSeeksBackToAMark) {
  const StandardInputCase& c = GetParam();
  const std::string before = "bytes another reader took\n";
  const std::string bytes = RandomBytes(3 * platform::kStreamBufferSize + 777, 4);
  // The writer is declared first: the readers go before it, so that it
  // ends even when not all it wrote was read.
  std::unique_ptr<PipeFeeder> feeder;
  std::unique_ptr<PipeOnStandardInput> pipe;
  std::unique_ptr<StandardInputFrom> other;
  switch (c.source) {
    case Source::kFileAtItsOffset: {
      WriteFile(Path("mail"), before + bytes);
      int fd = ::open(Path("mail").c_str(), O_RDONLY);
      ASSERT_EQ(::lseek(fd, static_cast<off_t>(before.size()), SEEK_SET), static_cast<off_t>(before.size()));
      other = std::make_unique<StandardInputFrom>(fd);
      break;
    }
    case Source::kPipe:
    case Source::kNonBlockingPipe:
      pipe = std::make_unique<PipeOnStandardInput>(bytes, c.source == Source::kNonBlockingPipe);
      break;
    case Source::kSocket: {
      int ends[2];
      ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
      other = std::make_unique<StandardInputFrom>(ends[0]);
      feeder = std::make_unique<PipeFeeder>(ends[1], bytes);
      break;
    }
  }
  InputFailure failure = InputFailure::kCannotRead;
  Stream* s = platform::StreamOpenStandardInput(&failure);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(failure, InputFailure::kNone);
  const bool inPlace = c.source == Source::kFileAtItsOffset;
  EXPECT_EQ(platform::StreamReadsCopy(s), !inPlace);
  EXPECT_EQ(platform::StreamTell(s), inPlace ? static_cast<std::int64_t>(before.size()) : 0);
  EXPECT_EQ(platform::StreamBytesLeft(s), static_cast<std::int64_t>(bytes.size()));
  EXPECT_EQ(ReadBackFromAMark(s, 1000), bytes.substr(1000));
  EXPECT_TRUE(platform::StreamClose(s));
}

INSTANTIATE_TEST_SUITE_P(Streams, StandardInputStreamTest, ::testing::ValuesIn(kStandardInputCases),
                         [](const ::testing::TestParamInfo<StandardInputCase>& info) { return info.param.label; });

// What cannot be read is told apart from what cannot be opened: a read that
// fails while the bytes are copied, against nothing there to read.
TEST_F(InputStreamTest, StandardInputThatCannotBeReadOrOpenedSaysWhich) {
  struct Case {
    const char* label;
    int fd;
    InputFailure failure;
  };
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  ::close(ends[0]);
  ASSERT_EQ(::mkdir(Path("folder").c_str(), 0700), 0);
  WriteFile(Path("file"), "some bytes");
  const Case cases[] = {
      {"a pipe's write end", ends[1], InputFailure::kCannotRead},
      {"a directory", ::open(Path("folder").c_str(), O_RDONLY | O_DIRECTORY), InputFailure::kCannotOpen},
      {"closed", -1, InputFailure::kCannotOpen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    StandardInputFrom input(c.fd);
    InputFailure failure = InputFailure::kNone;
    EXPECT_EQ(platform::StreamOpenStandardInput(&failure), nullptr);
    EXPECT_EQ(failure, c.failure);
  }
}

// A FIFO or a character device named as an input is read from a copy; a
// regular file is read in place; anything else is refused as not there.
TEST_F(InputStreamTest, ANamedFifoOrDeviceIsCopiedAndAFileReadInPlace) {
  const std::string bytes = RandomBytes(2 * platform::kStreamBufferSize + 5, 6);
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  WriteFile(Path("file"), bytes);
  ASSERT_EQ(::mkdir(Path("folder").c_str(), 0700), 0);
  struct Case {
    std::string path;
    bool copied;
    std::string bytes;
  };
  const Case cases[] = {{Path("fifo"), true, bytes}, {"/dev/null", true, ""}, {Path("file"), false, bytes}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::unique_ptr<PipeFeeder> writer;
    if (c.path == Path("fifo")) writer = std::make_unique<PipeFeeder>(c.path, bytes);
    InputFailure failure = InputFailure::kCannotRead;
    Stream* s = platform::StreamOpenNamedInput(c.path.c_str(), &failure);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(failure, InputFailure::kNone);
    EXPECT_EQ(platform::StreamReadsCopy(s), c.copied);
    EXPECT_EQ(platform::StreamBytesLeft(s), static_cast<std::int64_t>(c.bytes.size()));
    if (!c.bytes.empty()) {
      EXPECT_EQ(ReadBackFromAMark(s, 10), c.bytes.substr(10));
    }
    EXPECT_TRUE(platform::StreamClose(s));
  }
  for (const std::string& path : {Path("folder"), Path("missing")}) {
    SCOPED_TRACE(path);
    InputFailure failure = InputFailure::kNone;
    EXPECT_EQ(platform::StreamOpenNamedInput(path.c_str(), &failure), nullptr);
    EXPECT_EQ(failure, InputFailure::kCannotOpen);
  }
}

}  // namespace
