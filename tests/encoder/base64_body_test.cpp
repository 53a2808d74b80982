// The Base64 body: its bytes, its lines, the bit reader under it, and how it
// counts progress and lets messages through.
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "core/bar.h"
#include "tests/encoder/encode_test_support.h"

namespace encoder_tests {
namespace {

// Repeats 00 10 83, whose four Base64 characters are "ABCD": the body of the
// first n bytes shows at a glance where every group and line ends.
std::string Pattern(std::size_t n) {
  static const char kGroup[] = {0x00, 0x10, static_cast<char>(0x83)};
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += kGroup[i % 3];
  return s;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Decoded by coreutils, which knows nothing of this program: the CRs of the
// line ends go, every other byte must be Base64.
std::string DecodeWithCoreutils(const std::string& body, int* rc) {
  return testing_support::RunCommand("tr -d '\\r' | base64 -d", body, rc);
}

using EncodeBodyTest = EncodeTest;

TEST_F(EncodeBodyTest, BodyShapesAtGroupAndLineEnds) {
  struct Case {
    std::size_t length;
    std::string body;
  } cases[] = {
      {0, "\r\n"},  // an empty input: one empty line
      {1, "AA==\r\n"},
      {2, "ABA=\r\n"},
      {3, "ABCD\r\n"},
      // 70 data characters and two pad characters fill the line; no empty line.
      {52, Repeat("ABCD", 17) + "AA==\r\n"},
      // The line break after the 72nd character, then the final one.
      {54, Repeat("ABCD", 18) + "\r\n\r\n"},
      {55, Repeat("ABCD", 18) + "\r\nAA==\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(BodyOf(EncodeBytes(Pattern(c.length))), c.body);
  }
}

TEST_F(EncodeBodyTest, LineEndAndEndOfFileBytesAreEncodedLikeAnyOther) {
  EXPECT_EQ(BodyOf(EncodeBytes(std::string("\r\n\x1a\r", 4))), "DQoaDQ==\r\n");
  EXPECT_EQ(BodyOf(EncodeBytes(std::string("\x1a\0\n", 3))), "GgAK\r\n");
}

// Lines of exactly 72 characters, a last line of 1 to 72, CR LF after each,
// an empty line only after a last line that the data filled; and the bytes
// come back whole through an independent decoder.
TEST_F(EncodeBodyTest, RandomInputsDecodeBackByteForByte) {
  std::vector<std::size_t> sizes;
  for (std::size_t n = 0; n <= 110; ++n) sizes.push_back(n);
  // Around a multiple of 54 (a full last line) and the stream's buffer size.
  for (std::size_t n : {161u, 162u, 163u, 1000u, 4096u, 65535u, 262143u, 262144u, 262145u, 300001u})
    sizes.push_back(n);
  for (std::size_t n : sizes) {
    SCOPED_TRACE(n);
    std::string bytes = RandomBytes(n, static_cast<unsigned>(n) + 7);
    std::string body = BodyOf(EncodeBytes(bytes));

    std::size_t chars = 0, pos = 0;
    std::vector<std::size_t> lines;
    while (pos < body.size()) {
      std::size_t crlf = body.find("\r\n", pos);
      ASSERT_NE(crlf, std::string::npos);
      lines.push_back(crlf - pos);
      chars += crlf - pos;
      pos = crlf + 2;
    }
    EXPECT_EQ(body.find('\n'), body.find("\r\n") + 1);  // no LF without its CR
    EXPECT_EQ(chars, (n + 2) / 3 * 4);
    bool emptyLast = n > 0 && n % 54 == 0;
    ASSERT_EQ(lines.size(), n == 0 ? 1 : (chars + 71) / 72 + (emptyLast ? 1 : 0));
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) ASSERT_EQ(lines[i], 72u) << "line " << i;
    if (n > 0) {
      EXPECT_EQ(lines.back(), emptyLast ? 0u : (chars - 1) % 72 + 1);
    }

    int rc = -1;
    std::string decoded = DecodeWithCoreutils(body, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(decoded == bytes) << "decoded " << decoded.size() << " bytes";
  }
}

TEST_F(EncodeBodyTest, SameFileGivesIdenticalOutputWhateverRanBefore) {
  std::string bytes = RandomBytes(5000, 11);
  std::string first = EncodeBytes(bytes);
  EXPECT_EQ(EncodeBytes(bytes), first);
  // As a decode job or a broken-off body could leave the shared fields.
  appState.bitBuffer = 0xFFFFFFFFu;
  appState.bitCount = 5;
  appState.pumpCounter = 97;
  appState.outputColumn = 71;
  EXPECT_EQ(EncodeBytes(bytes), first);
}

// The reader over bits, for every width it takes: a request may need a
// second byte (up to 12 bits pending), and at the end it gives what is left
// at the top of the group with zero bits below.
TEST_F(EncodeBodyTest, BitReaderDeliversRequestedWidths) {
  struct Step {
    int want;
    unsigned value;
    int got;
  };
  struct Case {
    std::string bytes;
    std::vector<Step> steps;
  } cases[] = {
      {"\xA5\x3C", {{3, 0b101, 3}, {5, 0b00101, 5}, {1, 0, 1}, {7, 0b0111100, 7}, {4, 0, 0}}},
      {"\xAB\xCD", {{4, 0xA, 4}, {8, 0xBC, 8}, {4, 0xD, 4}, {8, 0, 0}}},
      {"\xFF", {{6, 63, 6}, {6, 0b110000, 2}, {2, 0, 0}}},
      {"\x0F\xFF", {{6, 0b000011, 6}, {6, 0b111111, 6}, {6, 0b111100, 4}, {4, 0, 0}}},
      {"", {{6, 0, 0}}},
      {"\x80", {{1, 1, 1}, {2, 0, 2}, {8, 0, 5}, {5, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    appState.encodeIn = platform::StreamOpen(Put("bits", c.bytes).c_str(), "rb");
    ASSERT_NE(appState.encodeIn, nullptr);
    appState.bitBuffer = 0;
    appState.bitCount = 0;
    appState.inputDone = 0;
    appState.progressSteps = 0;
    for (const Step& s : c.steps) {
      int got = -1;
      EXPECT_EQ(ReadBits(s.want, &got), s.value) << "want " << s.want;
      EXPECT_EQ(got, s.got) << "want " << s.want;
    }
    EXPECT_EQ(appState.bitCount, 0);
    EXPECT_EQ(appState.inputDone, 1);
    EXPECT_EQ(appState.progressSteps, kBarSteps);
    platform::StreamClose(appState.encodeIn);
    appState.encodeIn = nullptr;
  }
}

// 302 * 65536 bytes and more: bytesPerStep does not fit 16 bits, and the
// bar still steps in proportion to the input. The file is sparse, so it costs
// no disk.
TEST_F(EncodeBodyTest, HugeInputStepsInProportion) {
  const std::int64_t size = std::int64_t{kBarDivisor} * 65536 + 1000;
  std::string path = Path("HUGE.BIN");
  WriteFile(path, "");
  ASSERT_EQ(::truncate(path.c_str(), size), 0);
  const std::uint32_t perStep = static_cast<std::uint32_t>(size / kBarDivisor);
  std::vector<std::pair<unsigned long long, int>> widths;
  for (unsigned long long k = 1000; k * 100 <= static_cast<unsigned long long>(size); k += 1000)
    host->AtPoll(k, [&widths, k] { widths.emplace_back(k, appState.progressSteps); });

  ASSERT_TRUE(EncodeFile(path.c_str()));
  EXPECT_EQ(appState.bytesPerStep, perStep);
  EXPECT_GT(perStep, 65535u);
  ASSERT_FALSE(widths.empty());
  for (auto [k, width] : widths) {
    long long expected = std::min<long long>(kBarSteps, static_cast<long long>(100 * k - 1) / perStep);
    ASSERT_EQ(width, expected) << "poll " << k;
  }
  EXPECT_EQ(appState.progressSteps, kBarSteps);
  EXPECT_EQ(testing_support::ListDir(dir->path()), (std::vector<std::string>{"HUGE.B64", "HUGE.BIN"}));
  struct stat st;
  ASSERT_EQ(::stat(Path("HUGE.B64").c_str(), &st), 0);
  // The header, then 4 characters per 3 bytes and CR LF per 72 characters.
  std::int64_t chars = (size + 2) / 3 * 4;
  std::ifstream in(Path("HUGE.B64"), std::ios::binary);
  std::string head(400, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  std::int64_t header = static_cast<std::int64_t>(HeaderOf(head).size());
  EXPECT_EQ(head.substr(static_cast<std::size_t>(header), 8), "AAAAAAAA");
  EXPECT_EQ(st.st_size, header + chars + (chars + 71) / 72 * 2);
}

// Every 100 reads one pending message is dispatched from inside the body,
// while the job holds jobBusy.
TEST_F(EncodeBodyTest, MessageIsDispatchedFromInsideTheBody) {
  host->AtPoll(1, [&] { PostMessage(window, WM_USER, 0, 0); });
  host->AtPoll(7, [&] { PostMessage(window, WM_USER, 0, 0); });
  EncodeBytes(RandomBytes(1000, 5));
  ASSERT_EQ(deliveries.size(), 2u);
  EXPECT_EQ(deliveries[0].jobBusy, 1);
  EXPECT_EQ(deliveries[0].bytesRead, 100);  // the first after the 100th read
  EXPECT_EQ(deliveries[1].jobBusy, 1);
  EXPECT_EQ(deliveries[1].bytesRead, 700);
  EXPECT_EQ(appState.jobBusy, 0);
}

}  // namespace
}  // namespace encoder_tests
