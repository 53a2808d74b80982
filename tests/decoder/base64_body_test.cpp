// The Base64 body stream: what a body decodes to, where it ends, and how it
// counts progress.
#include <random>

#include "core/bar.h"
#include "decoder/job/decode_job.h"
#include "core/helpers.h"
#include "tests/decoder/decoder_test_support.h"

namespace decoder_tests {
namespace {

int dispatched = 0;  // messages the counting window was given
LRESULT CountingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER) {
    ++dispatched;
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

class DecodeBodyTest : public DecodeTest {
 public:
  // A window with `n` messages waiting: each message that the body lets
  // through is counted in `dispatched`.
  void QueueMessages(int n) {
    if (counter == nullptr) {
      WNDCLASS wc{};
      wc.lpfnWndProc = CountingProc;
      wc.hInstance = appState.hInstance;
      wc.lpszClassName = "COUNTER";
      RegisterClass(&wc);
      counter = CreateWindow("COUNTER", "", 0, 0, 0, 10, 10, nullptr, nullptr, appState.hInstance, nullptr);
    }
    QuitPosted();  // nothing else waiting
    dispatched = 0;
    for (int i = 0; i < n; ++i) PostMessage(counter, WM_USER, 0, 0);
  }
  HWND counter = nullptr;

  // Decodes one body of `input`, an mbox's when `mbox`; gives the bytes
  // written.
  std::string Decode(const std::string& input, bool mbox = false) {
    OpenInput(input);
    decodeInput.reader.mbox = mbox;
    std::string out = *dir / "out.bin";
    appState.decodeOut = platform::StreamOpen(out.c_str(), "wb");
    EXPECT_NE(appState.decodeOut, nullptr);
    appState.bitBufferReady = 0;
    DecodeBase64Input();
    EXPECT_TRUE(platform::StreamClose(appState.decodeOut));
    appState.decodeOut = nullptr;
    return testing_support::ReadFile(out);
  }
  // What is left of the input behind the read position.
  std::string Rest() {
    std::string rest;
    for (int c; (c = platform::StreamGetc(appState.decodeIn)) >= 0;) rest += static_cast<char>(c);
    return rest;
  }
};

std::string Range(int from, int to) {
  std::string s;
  for (int c = from; c <= to; ++c) s += static_cast<char>(c);
  return s;
}

struct BodyCase {
  const char* what;
  std::string input;
  std::string output;
  bool partEnded;  // otherwise the input ran out
  std::string rest;
  bool mbox = false;  // the input is an mbox
};

// Each body decoded on its own: its bytes, how it ended, and what it left
// of the input.
template <std::size_t N>
void ExpectCases(DecodeBodyTest& t, const BodyCase (&cases)[N]) {
  for (const BodyCase& c : cases) {
    SCOPED_TRACE(c.what);
    appState.partEnded = appState.inputDone = 0;
    EXPECT_EQ(t.Decode(c.input, c.mbox), c.output);
    EXPECT_EQ(appState.partEnded, c.partEnded ? 1 : 0);
    EXPECT_EQ(appState.inputDone, c.partEnded ? 0 : 1);
    EXPECT_EQ(t.Rest(), c.rest);
    platform::StreamClose(appState.decodeIn);
    appState.decodeIn = nullptr;
  }
}

TEST_F(DecodeBodyTest, DecodesAndEndsAsTheAlphabetSays) {
  const BodyCase cases[] = {
      {"three bytes", "QUJD", "ABC", false, ""},
      {"one pad", "QUI=", "AB", false, ""},
      {"two pads", "QQ==", "A", false, ""},
      {"no pad", "QUJ", "AB", false, ""},
      {"bits left over are never written", "QUJDQ", "ABC", false, ""},
      {"line ends are dropped", "QUJD\r\nQUJD\r\n", "ABCABC", false, ""},
      {"blank lines before the body", "\r\n\n\r\nQUJD", "ABC", false, ""},
      {"pads inside do not realign", "QQ==QQ==", std::string("\x41\x04\x10", 3), false, ""},
      {"a space ends the part", "QU JD", "A", true, "JD"},
      {"the '-' of a boundary line ends the part", "QUJD-QUJD", "ABC", true, "QUJD"},
      {"the top bit is ignored in the lookup", "\xD1\xD5\xCA\xC4", "ABC", false, ""},
      {"0xA0 is looked up as a space", "QUJD\xA0rest", "ABC", true, "rest"},
      {"bytes 128-159 and 255 are dropped", "QU" + Range(128, 159) + "\xFF" + "JD", "ABC", false, ""},
      {"control bytes and DEL are dropped", "QU" + Range(1, 31) + "\x7F" + "JD", "ABC", false, ""},
      {"NUL is dropped", std::string("QU\0JD", 5), "ABC", false, ""},
      {"empty input", "", "", false, ""},
      {"only line ends", "\r\n\r\n", "", false, ""},
      {"first character a colon", ":QUJD", "", true, "QUJD"},
      {"first character a hyphen", "--boundary", "", true, "-boundary"},
      {"first character a space", " QUJD", "", true, "QUJD"},
  };
  ExpectCases(*this, cases);
}

// Where a body ends besides a character outside the alphabet: behind the
// line on which a pad completed a group of four significant characters.
// Text behind a body is never decoded into it.
TEST_F(DecodeBodyTest, EndsBehindTheLineOfACompletingPad) {
  const BodyCase cases[] = {
      // A pad that completes a group: the rest of its line is read, and the
      // read position is left behind its line end, whichever kind it is.
      {"two pads, then a line", "QQ==\r\nQUJD", "A", true, "QUJD"},
      {"one pad, LF", "QUI=\nQUJD", "AB", true, "QUJD"},
      {"a CR alone ends the line", "QQ==\rQUJD", "A", true, "QUJD"},
      {"two CRs: the first ends the line", "QQ==\r\rQUJD", "A", true, "\rQUJD"},
      {"the rest of the line is read", "QQ==QQ==\r\nQUJD", std::string("\x41\x04\x10", 3), true, "QUJD"},
      {"bytes dropped before the line end", "QQ==\t\x7f\r\nQUJD", "A", true, "QUJD"},
      {"a space behind the pad ends at the space", "QQ==  \r\nQUJD", "A", true, " \r\nQUJD"},
      {"the group's pads on two lines", "QQ=\r\n=\r\nQUJD", "A", true, "QUJD"},
      {"a top-bit pad", "QQ=\xBD\r\nQUJD", "A", true, "QUJD"},
      {"an empty line behind the pad's line", "QQ==\r\n\r\n", "A", true, "\r\n"},
      // At the end of the input the body ends with the input, as a body the
      // encoder wrote does.
      {"pads at the end of the input", "QQ==", "A", false, ""},
      {"pads and a line end at the end of the input", "QQ==\r\n", "A", false, ""},
      {"pads and a CR at the end of the input", "QUI=\r", "AB", false, ""},
      // A pad that completes no group ends nothing.
      {"a pad inside a group", "Q=UJD\r\nQUJD", "ABCABC", false, ""},
      {"a group completed by a letter after a pad", "QU=J\r\nD", "ABC", false, ""},
  };
  ExpectCases(*this, cases);
}

// In an mbox, a body ends before a "From " line after an empty line (no byte
// between its line ends, of any kind) or at the body's start: nothing of it
// is decoded, and the read position is left at its 'F'. Anywhere else, and
// in any other input, a "From " line is text: "From" decodes as the four
// alphabet characters it is (as Python's base64 reads them) and its blank
// ends the body.
TEST_F(DecodeBodyTest, EndsBeforeAFromLineOnlyAfterAnEmptyLineOfAnMbox) {
  const std::string from = "\x16\xba&";  // "From" decoded
  const BodyCase cases[] = {
      {"mbox: after CR LF CR LF", "QUJD\r\n\r\nFrom x\r\nQUJD", "ABC", true, "From x\r\nQUJD", true},
      {"mbox: after LF LF", "QUJD\n\nFrom x", "ABC", true, "From x", true},
      {"mbox: after CR CR", "QUJD\r\rFrom x", "ABC", true, "From x", true},
      {"mbox: after CR, then CR LF", "QUJD\r\r\nFrom x", "ABC", true, "From x", true},
      {"mbox: after LF, then CR", "QUJD\n\rFrom x", "ABC", true, "From x", true},
      {"mbox: after several empty lines", "QUJD\r\n\r\n\r\nFrom x", "ABC", true, "From x", true},
      {"mbox: the body's first line", "From x\r\nQUJD", "", true, "From x\r\nQUJD", true},
      {"mbox: after empty lines first", "\r\n\nFrom x", "", true, "From x", true},
      {"mbox: after a Base64 line, text", "QUJD\r\nFrom x\r\nQUJD", "ABC" + from, true, "x\r\nQUJD", true},
      {"mbox: after a CR alone, text", "QUJD\rFrom x", "ABC" + from, true, "x", true},
      {"mbox: after a line of a tab, text", "QUJD\r\n\t\r\nFrom x", "ABC" + from, true, "x", true},
      {"mbox: after a line of a dropped top-bit byte, text", "QUJD\r\n\x85\r\nFrom x", "ABC" + from, true, "x",
       true},
      {"mbox: the second of two From lines, text", "QUJD\r\nFrom x\r\n", "ABC" + from, true, "x\r\n", true},
      {"mbox: From without its blank", "QUJD\r\n\r\nFrom", "ABC" + from, false, "", true},
      {"mbox: From inside a word", "QUJD\r\n\r\nFromage", "ABC" + from + "j\x07", false, "", true},
      {"mbox: not at a line's start", "QUJD\tFrom x", "ABC" + from, true, "x", true},
      {"after an empty line, text", "QUJD\r\n\r\nFrom x\r\nQUJD", "ABC" + from, true, "x\r\nQUJD"},
      {"after LF LF, text", "QUJD\n\nFrom x", "ABC" + from, true, "x"},
      {"the body's first line, text", "From x\r\nQUJD", from, true, "x\r\nQUJD"},
      {"after a Base64 line, text", "QUJD\r\nFrom x", "ABC" + from, true, "x"},
      {"after a CR alone, text", "QUJD\rFrom x", "ABC" + from, true, "x"},
      // "From" out of step with the groups: its bits continue the body's.
      {"after two characters, text", "QU\r\n\r\nFrom x", "A\x41\x6b\xa2", true, "x"},
      {"a line that begins with F", "QUJD\r\nFQUJD", "ABC\x15\x05\t", false, ""},
  };
  ExpectCases(*this, cases);
}

// In an mbox a well-formed "From " line (an address or "-", then an asctime
// date as mbox writers put it) ends a body even right behind a Base64 line,
// as when a writer stopped in the middle of a mail; a line of prose that
// begins with "From " stays text, and outside an mbox every such line does.
TEST_F(DecodeBodyTest, EndsBeforeAWellFormedFromLineOfAnMboxAnywhere) {
  const std::string from = "\x16\xba&";  // "From" decoded
  const std::string next = "From alice@example.org Mon Jan  4 22:19:12 2027";
  const BodyCase cases[] = {
      {"after a Base64 line", "QUJD\r\n" + next + "\r\nQUJD", "ABC", true, next + "\r\nQUJD", true},
      {"cut inside a group", "QUJDQU\n" + next + "\n", "ABCA", true, next + "\n", true},
      {"after LF, the day not padded", "QUJD\nFrom bob@example.org Sun Dec 27 08:05:59 2026", "ABC", true,
       "From bob@example.org Sun Dec 27 08:05:59 2026", true},
      {"a sender of -", "QUJD\r\nFrom - Thu Jan  1 00:00:00 1970\r\n", "ABC", true,
       "From - Thu Jan  1 00:00:00 1970\r\n", true},
      {"a zone behind the year", "QUJD\r\nFrom a@b.example Tue Feb  3 10:00:00 2026 +0100", "ABC", true,
       "From a@b.example Tue Feb  3 10:00:00 2026 +0100", true},
      {"a zone before the year", "QUJD\r\nFrom a@b.example Tue Feb  3 10:00:00 PST 2026", "ABC", true,
       "From a@b.example Tue Feb  3 10:00:00 PST 2026", true},
      {"a quoted sender with a blank", "QUJD\r\nFrom \"a b\"@example.org Wed Mar 11 12:13:14 2026", "ABC", true,
       "From \"a b\"@example.org Wed Mar 11 12:13:14 2026", true},
      {"prose, text", "QUJD\r\nFrom here on we decode\r\n", "ABC" + from, true, "here on we decode\r\n", true},
      {"no date, text", "QUJD\r\nFrom alice@example.org\r\n", "ABC" + from, true, "alice@example.org\r\n", true},
      {"a date of words, text", "QUJD\r\nFrom alice Monday January 4 2027\r\n", "ABC" + from, true,
       "alice Monday January 4 2027\r\n", true},
      {"a time out of form, text", "QUJD\r\nFrom a@b Mon Jan  4 22:1:12 2027\r\n", "ABC" + from, true,
       "a@b Mon Jan  4 22:1:12 2027\r\n", true},
      {"a two-digit year, text", "QUJD\r\nFrom a@b Mon Jan  4 22:19:12 27\r\n", "ABC" + from, true,
       "a@b Mon Jan  4 22:19:12 27\r\n", true},
      {"not an mbox, text", "QUJD\r\n" + next, "ABC" + from, true, next.substr(5)},
  };
  ExpectCases(*this, cases);
}

TEST_F(DecodeBodyTest, EndOfInputLeavesPartEndedAsItWas) {
  appState.partEnded = 1;
  EXPECT_EQ(Decode("QUJD"), "ABC");
  EXPECT_EQ(appState.partEnded, 1);
  EXPECT_EQ(appState.inputDone, 1);
}

TEST_F(DecodeBodyTest, EachBodyStartsFromAnEmptyAccumulator) {
  // Bits left over from an earlier body (or from the encoder) never reach
  // the next one; a body without data leaves the accumulator alone.
  appState.bitBuffer = 0xFFFFFFFF;
  appState.bitCount = 5;
  appState.bitBufferReady = 1;
  EXPECT_EQ(Decode("-"), "");
  EXPECT_EQ(appState.bitBuffer, 0xFFFFFFFFu);
  EXPECT_EQ(appState.bitCount, 5);
  platform::StreamClose(appState.decodeIn);
  appState.decodeIn = nullptr;
  EXPECT_EQ(Decode("QUJDQ"), "ABC");
  EXPECT_EQ(appState.bitCount, 6);
  EXPECT_EQ(appState.bitBuffer & 63, 16u);  // 'Q'
}

struct Snapshot {
  std::string output, rest;
  std::uint32_t stepCounter, bitBuffer;
  int pumpCounter, progressSteps, bitCount, bitBufferReady, partEnded, inputDone;
  int dispatched;
  bool operator==(const Snapshot&) const = default;
};

TEST_F(DecodeBodyTest, MatchesThePlainLoopOnEveryKindOfInput) {
  std::mt19937 gen(7);
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (int round = 0; round < 300; ++round) {
    std::string input;
    std::size_t n = gen() % 3000;
    bool endsEarly = gen() % 2;
    const bool mbox = gen() % 2 == 0;
    for (std::size_t i = 0; i < n; ++i) {
      unsigned r = gen() % 1000;
      if (r == 0) input += gen() % 2 ? "\r\nFrom x" : "\r\n\r\nFrom x";  // the body's end in an mbox, or text
      else if ((r /= 10) < 85) input += alphabet[gen() % 64];
      else if (r < 90) input += "\r\n";
      else if (r < 93) input += '=';
      else if (r < 97) input += static_cast<char>(gen() % 32);
      else input += static_cast<char>(128 + gen() % 32);
      if (endsEarly && i == n / 2) input += static_cast<char>(gen() % 2 ? '-' : 0xA0);
    }
    std::uint32_t perStep = gen() % 4 == 0 ? 0 : gen() % 40;
    std::uint32_t startCounter = gen() % 50;
    std::int16_t startSteps = static_cast<std::int16_t>(gen() % 4 == 0 ? 290 + gen() % 7 : gen() % 100);
    Snapshot results[2];
    for (int which = 0; which < 2; ++which) {
      appState.bytesPerStep = perStep;
      appState.stepCounter = startCounter;
      appState.progressSteps = startSteps;
      appState.partEnded = appState.inputDone = 0;
      appState.bitBuffer = 0x1234;
      appState.bitCount = 3;
      QueueMessages(40);
      OpenInput(input);
      decodeInput.reader.mbox = mbox;
      std::string out = *dir / "out.bin";
      appState.decodeOut = platform::StreamOpen(out.c_str(), "wb");
      appState.bitBufferReady = 0;
      if (which == 0) ReferenceBody();
      else DecodeBase64Input();
      platform::StreamClose(appState.decodeOut);
      appState.decodeOut = nullptr;
      Snapshot& s = results[which];
      s.output = testing_support::ReadFile(out);
      s.rest = Rest();
      s.stepCounter = appState.stepCounter;
      s.bitBuffer = appState.bitBuffer;
      s.pumpCounter = appState.pumpCounter;
      s.progressSteps = appState.progressSteps;
      s.bitCount = appState.bitCount;
      s.bitBufferReady = appState.bitBufferReady;
      s.partEnded = appState.partEnded;
      s.inputDone = appState.inputDone;
      s.dispatched = dispatched;
      platform::StreamClose(appState.decodeIn);
      appState.decodeIn = nullptr;
    }
    const Snapshot& a = results[0];
    const Snapshot& b = results[1];
    ASSERT_TRUE(a == b) << "round " << round << ", " << n << " characters: output " << (a.output == b.output)
                        << " rest " << (a.rest == b.rest) << " steps " << a.stepCounter << "/" << b.stepCounter
                        << " bits " << a.bitBuffer << "/" << b.bitBuffer << " pump " << a.pumpCounter << "/"
                        << b.pumpCounter << " bar " << a.progressSteps << "/" << b.progressSteps << " count "
                        << a.bitCount << "/" << b.bitCount << " messages " << a.dispatched << "/" << b.dispatched;
  }
}

}  // namespace
}  // namespace decoder_tests
