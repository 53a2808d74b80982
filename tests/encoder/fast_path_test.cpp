// The encoding stream's fast loop against the rules it must keep: one unit
// of progress per read, a message let through every 100 units, a bar step
// every bytesPerStep units, and the bytes of the plain per-unit routines.
#include <random>

#include "core/bar.h"
#include "platform/stream.h"
#include "tests/encoder/encode_test_support.h"

namespace encoder_tests {
namespace {

// What the job showed at one poll of the host (one PeekMessage, since the
// scripted host asks at every call).
struct PollState {
  std::int64_t inputRead;     // bytes of the input read so far
  std::int64_t outputLength;  // bytes of the encoded file written so far, header included
  std::uint32_t stepCounter;
  int progressSteps;
  int inputDone;
  bool operator==(const PollState&) const = default;
};

void PrintTo(const PollState& s, std::ostream* os) {
  *os << "{read " << s.inputRead << ", written " << s.outputLength << ", stepCounter " << s.stepCounter << ", bar "
      << s.progressSteps << ", inputDone " << s.inputDone << "}";
}

PollState Now() {
  return {platform::StreamTell(appState.encodeIn), platform::StreamTell(appState.encodeOut), appState.stepCounter,
          appState.progressSteps, appState.inputDone};
}

// The polls of an encode job of `n` bytes by the per-unit rule alone: unit u
// is the read of byte u, then the reads that meet the end (one after a whole
// group, two after a short one; each clears the message counter). A message
// is looked for when the counter reaches 100, before the unit's own step of
// the bar; the step comes when the bar's counter equals n / 302. Before the
// read of byte u the characters of the first u - 1 bytes' whole 6-bit values
// are written, with CR LF after every 72nd. `finalStep` is the bar's
// counter once the job is done.
std::vector<PollState> ModelPolls(const std::string& bytes, std::int64_t headerLength, std::uint32_t* finalStep) {
  const auto n = static_cast<std::int64_t>(bytes.size());
  const std::uint32_t perStep = static_cast<std::uint32_t>(n / kBarDivisor);
  const std::int64_t units = n + (n % 3 == 0 ? 1 : 2);
  std::vector<PollState> polls;
  std::uint32_t step = 0;
  int pump = 0, bar = 0;
  for (std::int64_t u = 1; u <= units; ++u) {
    ++step;
    if (++pump >= 100) {
      std::int64_t chars = 4 * (u - 1) / 3;
      polls.push_back({std::min(u, n), headerLength + chars + 2 * (chars / 72), step, bar, 0});
      pump = 0;
    }
    if (step == perStep) {
      if (bar < kBarSteps) ++bar;
      step = 0;
    }
    if (u > n) pump = 0;
  }
  *finalStep = step;
  return polls;
}

class EncodeFastPathTest : public EncodeTest {
 protected:
  // Records the state at each of the next `count` polls, and with `post`
  // gives each a message for the pump that follows. Polls left over when the
  // job ends record nothing once the next recording has begun.
  void RecordPolls(std::size_t count, bool post) {
    int id = ++recording;
    seen.clear();
    for (unsigned long long k = 1; k <= count; ++k)
      host->AtPoll(host->polls + k, [this, id, post] {
        if (id != recording) return;
        seen.push_back(Now());
        if (post) PostMessage(window, WM_USER, 0, 0);
      });
  }
  std::vector<PollState> TakeRecord() {
    ++recording;
    return std::move(seen);
  }

  int recording = 0;
  std::vector<PollState> seen;
};

TEST_F(EncodeFastPathTest, PollsAndBarStepsFollowThePerUnitRule) {
  std::vector<std::int64_t> sizes;
  for (std::int64_t n = 0; n <= 420; ++n) sizes.push_back(n);
  // Multiples of a line (54), of a pump (100) and of the bar's divisor
  // (302), the stream buffer's size, and inputs that step every few units.
  const std::int64_t buffer = static_cast<std::int64_t>(platform::kStreamBufferSize);
  for (std::int64_t n : {539, 540, 541, 1079, 1080, 2699, 2700, 3019, 3020, 3021, 5400, 30200, 30201, 99999, 100000})
    sizes.push_back(n);
  for (std::int64_t n : {buffer - 1, buffer, buffer + 1, buffer + 54, 2 * buffer + 7, std::int64_t{kBarDivisor * 1000},
                         std::int64_t{kBarDivisor * 1000 + 1}})
    sizes.push_back(n);
  for (std::int64_t n : sizes) {
    SCOPED_TRACE(n);
    RecordPolls(static_cast<std::size_t>(n / 100 + 2), false);
    const std::string bytes = RandomBytes(static_cast<std::size_t>(n), static_cast<unsigned>(n) + 1);
    std::string encoded = EncodeBytes(bytes);
    std::vector<PollState> seen = TakeRecord();
    std::uint32_t finalStep = 0;
    std::vector<PollState> expected =
        ModelPolls(bytes, static_cast<std::int64_t>(HeaderOf(encoded).size()), &finalStep);
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], expected[i]) << "poll " << i + 1;
    // Done: the bar full, its counter where the last units left it, the
    // message counter and the bits cleared.
    EXPECT_EQ(appState.progressSteps, kBarSteps);
    EXPECT_EQ(appState.stepCounter, finalStep);
    EXPECT_EQ(appState.inputDone, 1);
    EXPECT_EQ(appState.pumpCounter, 0);
    EXPECT_EQ(appState.bitCount, 0);
  }
}

// The body written by the plain per-unit routines that the fast loop stands
// in for.
void PlainBody() {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  appState.pumpCounter = 0;
  appState.outputColumn = 0;
  appState.bitBuffer = 0;
  appState.bitCount = 0;
  int got = 0;
  unsigned value = ReadBits(6, &got);
  while (got > 0) {
    PutEncodedChar(kAlphabet[value]);
    value = ReadBits(got, &got);
  }
  PadEncodedGroup();
  platform::StreamPutc(appState.encodeOut, '\n');
}

struct BodyRun {
  std::string output;
  std::vector<PollState> polls;
  std::uint32_t stepCounter, bitBuffer;
  int pumpCounter, progressSteps, bitCount, outputColumn, inputDone;
  std::size_t messages;
  bool operator==(const BodyRun&) const = default;
};

// Inputs of every length class around lines, groups and both buffers, with
// the progress counters started anywhere, so that pumps and steps fall on
// every position within a group and a line. Each message that a pump lets
// through is dispatched in the middle of the body.
TEST_F(EncodeFastPathTest, MatchesThePlainRoutinesWhereverPumpsAndStepsFall) {
  std::mt19937 gen(11);
  const std::size_t buffer = platform::kStreamBufferSize;
  for (int round = 0; round < 160; ++round) {
    std::size_t n;
    switch (round % 4) {
      case 0: n = gen() % 700; break;
      case 1: n = gen() % 20000; break;
      case 2: n = buffer - 200 + gen() % 400; break;  // the input's refill
      default: n = 95000 + gen() % 2000; break;       // the output's first flush (128 KiB of text)
    }
    if (round == 1) n = 3 * buffer + 5;
    const std::string bytes = RandomBytes(n, static_cast<unsigned>(round) + 100);
    const std::string input = Put("IN.BIN", bytes);
    const std::uint32_t perStep = gen() % 3 == 0 ? static_cast<std::uint32_t>(n / kBarDivisor) : gen() % 60;
    const std::uint32_t startCounter = gen() % 4 == 0 ? UINT32_MAX - gen() % 200 : gen() % 70;
    const std::int16_t startBar = static_cast<std::int16_t>(gen() % 3 == 0 ? 290 + gen() % 7 : 0);
    BodyRun runs[2];
    for (int which = 0; which < 2; ++which) {
      appState.encodeIn = platform::StreamOpen(input.c_str(), "rb");
      // The job writes a text stream; a byte stream takes bare line feeds.
      appState.encodeOut = platform::StreamOpen(Path("OUT.B64").c_str(), round % 5 == 4 ? "wb" : "w");
      ASSERT_NE(appState.encodeIn, nullptr);
      ASSERT_NE(appState.encodeOut, nullptr);
      appState.bytesPerStep = perStep;
      appState.stepCounter = startCounter;
      appState.progressSteps = startBar;
      appState.inputDone = 0;
      deliveries.clear();
      BodyRun& r = runs[which];
      RecordPolls(n / 100 + 2, true);
      if (which == 0) PlainBody();
      else EncodeBase64Body();
      r.polls = TakeRecord();
      platform::StreamClose(appState.encodeIn);
      ASSERT_TRUE(platform::StreamClose(appState.encodeOut));
      appState.encodeIn = appState.encodeOut = nullptr;
      // The messages still waiting go, so that both runs start alike.
      MSG m;
      while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
      r.output = ReadFile(Path("OUT.B64"));
      r.stepCounter = appState.stepCounter;
      r.bitBuffer = appState.bitBuffer;
      r.pumpCounter = appState.pumpCounter;
      r.progressSteps = appState.progressSteps;
      r.bitCount = appState.bitCount;
      r.outputColumn = appState.outputColumn;
      r.inputDone = appState.inputDone;
      r.messages = deliveries.size();
    }
    const BodyRun& plain = runs[0];
    const BodyRun& fast = runs[1];
    ASSERT_EQ(fast.output.size(), plain.output.size()) << "round " << round << ", " << n << " bytes";
    ASSERT_TRUE(fast.output == plain.output) << "round " << round << ", " << n << " bytes";
    ASSERT_EQ(fast.polls, plain.polls) << "round " << round;
    ASSERT_TRUE(fast == plain) << "round " << round << ": steps " << plain.stepCounter << "/" << fast.stepCounter
                               << " bits " << plain.bitBuffer << "/" << fast.bitBuffer << " pump "
                               << plain.pumpCounter << "/" << fast.pumpCounter << " bar " << plain.progressSteps
                               << "/" << fast.progressSteps << " column " << plain.outputColumn << "/"
                               << fast.outputColumn << " messages " << plain.messages << "/" << fast.messages;
  }
}

}  // namespace
}  // namespace encoder_tests
