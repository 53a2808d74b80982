// The decoder's kernel against the plain per-character rule, at every input
// length up to 300 and every offset of the input within a 64-byte window,
// in one call and in calls of every size of span, output and units, on
// each vector path and the scalar one, in an mbox and in any other input,
// inside a MIME part and outside one; and on lines of every length as mail
// programs write them, with every kind of line among them.
#include <algorithm>
#include <new>
#include <random>

#include "decoder/transfer/base64_kernel.h"
#include "tests/decoder/decoder_test_support.h"
#include "tests/support/simd_path_test.h"

namespace decoder_tests {
namespace {

// Lines of every kind a body meets: Base64 of every length with pads that
// complete a group or do not, dropped bytes and top-bit characters inside,
// "From " lines, lines that begin with 'F' or "From" without the blank,
// blanks, lines of dropped bytes alone (not empty), line ends LF, CR LF and
// a CR alone, and empty lines (so "From " lines after an empty line and
// after one that is not).
std::string RandomText(std::mt19937& gen) {
  static const char* kLineEnds[] = {"\r\n", "\n", "\r", "\r\n\r\n"};
  static const char* kLines[] = {"From x", "FQUJD", "Fro", "From", "QQ==", "QUI=", "Q=", "QQ==QQ==", "QQ==  x", " x",
                                 "From x", "\t", ""};
  std::string text;
  while (text.size() < 300) {
    int kind = static_cast<int>(gen() % 12);
    if (kind < 7) {
      std::string line = Base64(testing_support::RandomBytes(gen() % 60, gen()));
      if (kind == 1 && !line.empty()) line.insert(gen() % line.size(), 1, '=');
      if (kind == 2 && !line.empty()) line.insert(gen() % line.size(), 1, "\t\x7f\x85"[gen() % 3]);
      if (kind == 3 && !line.empty()) line[gen() % line.size()] |= static_cast<char>(0x80);
      text += line;
    } else {
      text += kLines[gen() % std::size(kLines)];
    }
    text += kLineEnds[gen() % 4];
  }
  return text;
}

// A span of exactly `length` bytes at `offset` from a 64-byte boundary, so
// that the sanitizer build sees any access outside it.
struct Span {
  Span(std::size_t offset, std::size_t length)
      : base(static_cast<unsigned char*>(::operator new(offset + length, std::align_val_t{64}))), data(base + offset) {}
  ~Span() { ::operator delete(base, std::align_val_t{64}); }
  Span(const Span&) = delete;
  Span& operator=(const Span&) = delete;
  unsigned char* base;
  unsigned char* data;
};

struct Run {
  std::string output;
  std::size_t consumed = 0;
  std::uint32_t units = 0;
  DecodeStop stop = DecodeStop::kInput;
  // At each call that ran out of units: the units counted and the read
  // position, which is just behind the read that counted the last unit.
  std::vector<std::pair<std::uint32_t, std::size_t>> unitStops;
};

// Where the body is: in an mbox or not, inside a MIME part whose boundary is
// known or not.
struct Mode {
  bool mbox = false;
  bool mime = false;
};
constexpr Mode kModes[] = {{false, false}, {true, false}, {false, true}, {true, true}};
std::ostream& operator<<(std::ostream& os, Mode mode) {
  return os << (mode.mbox ? " in an mbox" : "") << (mode.mime ? " in a MIME part" : "") << ": ";
}

// A line that begins with '-' stops the call in a MIME part, and one that
// begins "From " after a line not empty in an mbox; the caller here finds
// each is no delimiter or separator, as the body does, and goes on.
bool Ends(DecodeStop stop) {
  return stop != DecodeStop::kInput && stop != DecodeStop::kOutput && stop != DecodeStop::kUnits &&
         stop != DecodeStop::kDashLine && stop != DecodeStop::kFromText;
}

// Calls the kernel the way the body does: each span runs from the read
// position to `spanSize` bytes on (at least kDecodeLookAhead, or to the end
// of the text), with output room and units of their own sizes; the text
// lies at `offset` in each span's window.
Run RunKernel(const std::string& text, std::size_t offset, std::size_t spanSize, std::size_t room,
              std::uint32_t units, Mode mode) {
  DecodeKernelState state = StartDecodeKernel(false, 0, 0);
  state.fromStops = mode.mbox;
  state.mime = mode.mime;
  Run run;
  for (int calls = 0; calls < 100000; ++calls) {
    std::size_t length = std::min(text.size() - run.consumed, std::max(spanSize, kDecodeLookAhead));
    Span in(offset, length);
    std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(run.consumed), length, in.data);
    Span out(offset % 8, room);
    DecodeSpans spans{in.data, length, run.consumed + length == text.size(), out.data, room, units};
    DecodeKernelResult r = DecodeBase64Span(state, spans);
    EXPECT_LE(r.consumed, length);
    EXPECT_LE(r.produced, room);
    EXPECT_LE(r.units, units);
    run.output.append(reinterpret_cast<char*>(out.data), r.produced);
    run.consumed += r.consumed;
    run.units += r.units;
    run.stop = r.stop;
    if (r.stop == DecodeStop::kUnits) run.unitStops.emplace_back(run.units, run.consumed);
    if (Ends(r.stop)) return run;
    if (r.stop == DecodeStop::kDashLine || r.stop == DecodeStop::kFromText) state.lineStart = false;
  }
  ADD_FAILURE() << "the kernel makes no progress";
  return run;
}

void ExpectModel(const Run& run, const std::string& text, Mode mode) {
  ModelBody model = DecodeByRule(text, 0, {}, mode.mbox, mode.mime);
  ASSERT_TRUE(run.output == model.output) << run.output.size() << " bytes, " << model.output.size() << " expected";
  EXPECT_EQ(run.consumed, model.stop);
  EXPECT_EQ(run.units, model.units.size());
  for (auto [units, at] : run.unitStops) {
    ASSERT_GT(units, 0u);
    ASSERT_LE(units, model.units.size());
    EXPECT_EQ(at, static_cast<std::size_t>(model.units[units - 1])) << "out of units after " << units;
  }
  switch (model.end) {
    case ModelBody::kInput: EXPECT_EQ(run.stop, DecodeStop::kEndOfInput); break;
    case ModelBody::kCharacter: EXPECT_EQ(run.stop, DecodeStop::kEndChar); break;
    case ModelBody::kLine:
      EXPECT_TRUE(run.stop == DecodeStop::kLineEnd || run.stop == DecodeStop::kFromLine);
      if (run.stop == DecodeStop::kFromLine) {
        EXPECT_TRUE(mode.mbox);
        EXPECT_EQ(text.compare(run.consumed, 5, "From "), 0);
      }
      break;
  }
}

using DecodeKernelTest = testing_support::SimdPathTest;

// A line of Base64 longer than any span of the test, with a top-bit
// character, a dropped byte or a character that ends the body at places
// that fall inside the vector blocks.
std::string LongLine(std::mt19937& gen) {
  std::string line = Base64(testing_support::RandomBytes(240, gen()));
  for (int k = 0; k < 3; ++k) line[gen() % line.size()] |= static_cast<char>(0x80);
  line.insert(gen() % line.size(), 1, "\x85=\x01"[gen() % 3]);
  if (gen() % 2) line.insert(150 + gen() % 100, 1, '*');
  return line + "\n";
}

TEST_P(DecodeKernelTest, MatchesThePlainRuleAtEveryLengthAndOffset) {
  std::mt19937 gen(21);
  std::vector<std::string> texts;
  for (int i = 0; i < 16; ++i) texts.push_back(RandomText(gen));
  // Long runs of Base64 too, where the fast loop does the work.
  texts.push_back(Base64(testing_support::RandomBytes(400, 1), 76));
  texts.push_back(Base64(testing_support::RandomBytes(400, 2), 64, "\n"));
  for (int i = 0; i < 4; ++i) texts.push_back(LongLine(gen));
  for (std::size_t length = 0; length <= 300; ++length) {
    for (const std::string& whole : texts) {
      const std::string text = whole.substr(0, length);
      for (std::size_t offset = 0; offset < 64; ++offset) {
        for (Mode mode : kModes) {
          SCOPED_TRACE(testing::Message() << length << " bytes at offset " << offset << mode
                                          << testing::PrintToString(text));
          ExpectModel(RunKernel(text, offset, length, length + 8, 1000, mode), text, mode);
          if (HasFailure()) return;
        }
      }
    }
  }
}

TEST_P(DecodeKernelTest, MatchesThePlainRuleInCallsOfEverySize) {
  std::mt19937 gen(22);
  for (int round = 0; round < 3000; ++round) {
    const std::string text = (round % 4 == 3 ? LongLine(gen) + LongLine(gen) : RandomText(gen)).substr(0, gen() % 301);
    // Every other round with spans, room and units wide enough for the
    // vector loop to start and be cut short by one of them.
    const std::size_t wide = round % 2 == 0 ? 1 : 10;
    const std::size_t span = kDecodeLookAhead + gen() % (40 * wide);
    const std::size_t room = 1 + gen() % (12 * wide);
    const auto units = static_cast<std::uint32_t>(1 + gen() % (20 * wide));
    const std::size_t offset = gen() % 64;
    for (Mode mode : kModes) {
      SCOPED_TRACE(testing::Message() << "span " << span << ", room " << room << ", units " << units << mode
                                      << testing::PrintToString(text));
      ExpectModel(RunKernel(text, offset, span, room, units, mode), text, mode);
      if (HasFailure()) return;
    }
  }
}

// Lines of Base64 as mail programs write them: `count` lines of `length`
// characters (no pad) ended by `end`, behind a first line of `first`
// characters, and line `at` made into one of the kinds below.
enum class LineKind {
  kPlain,
  kStartsWithF,     // 'F' for its first character
  kFromLine,        // "From x": a separator in an mbox only after an empty line
  kEmptyThenFrom,   // an empty line, then "From x"
  kLfLfThenFrom,    // "From x" behind the line before it ended by LF LF (an empty line), its own length
  kCrCrThenFrom,    // "From x" behind the line before it ended by CR CR
  kStartsWithDash,  // '-' for its first character (a delimiter's start in a MIME part)
  kEmptyBefore,     // an empty line before it
  kCompletingPad,   // "==" for its last two characters
  kPadInside,       // '=' for its third character from the end
  kTopBitEnd,       // its last character with the top bit set
  kTopBitStart,     // its first character with the top bit set
  kDroppedAtEnd,    // a tab behind its last character
  kLoneCr,          // ended by a CR alone
  kTwoLineEnds,     // its line end twice (an empty line behind it)
};
constexpr LineKind kLineKinds[] = {
    LineKind::kStartsWithF,   LineKind::kFromLine,    LineKind::kEmptyThenFrom, LineKind::kLfLfThenFrom,
    LineKind::kCrCrThenFrom,  LineKind::kStartsWithDash,
    LineKind::kEmptyBefore,   LineKind::kCompletingPad, LineKind::kPadInside,  LineKind::kTopBitEnd,
    LineKind::kTopBitStart,   LineKind::kDroppedAtEnd, LineKind::kLoneCr,       LineKind::kTwoLineEnds,
};

std::string Lines(std::size_t first, std::size_t length, const std::string& end, std::size_t count, LineKind kind,
                  std::size_t at, unsigned seed) {
  std::mt19937 gen(seed);
  std::string text;
  for (std::size_t n = 0; n < count; ++n) {
    std::string line = Base64(testing_support::RandomBytes(((n == 0 ? first : length) + 3) / 4 * 3, gen()));
    line.resize(n == 0 ? first : length);
    std::string lineEnd = end;
    if (n == at && !line.empty()) {
      switch (kind) {
        case LineKind::kPlain: break;
        case LineKind::kStartsWithF: line[0] = 'F'; break;
        case LineKind::kFromLine: line = "From x"; break;
        case LineKind::kEmptyThenFrom: line = end + "From x"; break;
        case LineKind::kLfLfThenFrom:
        case LineKind::kCrCrThenFrom:
          text.replace(text.size() - end.size(), end.size(), kind == LineKind::kLfLfThenFrom ? "\n\n" : "\r\r");
          line = "From x";
          break;
        case LineKind::kStartsWithDash: line[0] = '-'; break;
        case LineKind::kEmptyBefore: line = end + line; break;
        case LineKind::kCompletingPad: line.replace(line.size() - std::min<std::size_t>(2, line.size()), 2, "=="); break;
        case LineKind::kPadInside: line[line.size() - std::min<std::size_t>(3, line.size())] = '='; break;
        case LineKind::kTopBitEnd: line.back() = static_cast<char>(line.back() | 0x80); break;
        case LineKind::kTopBitStart: line[0] = static_cast<char>(line[0] | 0x80); break;
        case LineKind::kDroppedAtEnd: line += '\t'; break;
        case LineKind::kLoneCr: lineEnd = "\r"; break;
        case LineKind::kTwoLineEnds: lineEnd += end; break;
      }
    }
    text += line + lineEnd;
  }
  return text;
}

// How many lines make a text long enough for the vector loop to cross
// several line ends, and for lines of one shape to follow each other.
std::size_t LineCount(std::size_t length) { return std::max<std::size_t>(6, 420 / (length + 1)); }

const std::string kLineEnds[] = {"\n", "\r\n", "\r"};

// Line ends at every place in a block: lines of every length up to 80 (so
// every remainder by the blocks' widths and by 4; 60, 64, 72 and 76 among
// them) and a few longer, behind a first line of every length up to 35, in
// one call with room and units to spare; and with each kind of line second
// (the first line end the vector loop crosses is behind it) and fourth (in
// a run of lines of one shape), behind first lines of whole groups (which
// keep the groups in step with the lines) and one that is not.
TEST_P(DecodeKernelTest, CrossesLineEndsAsThePlainRuleReadsThem) {
  std::vector<std::size_t> lengths;
  for (std::size_t length = 1; length <= 80; ++length) lengths.push_back(length);
  for (std::size_t length : {96u, 100u, 128u, 131u}) lengths.push_back(length);
  for (const std::string& end : kLineEnds) {
    for (std::size_t length : lengths) {
      std::vector<std::string> texts;
      for (std::size_t first = 0; first <= 35; ++first)
        texts.push_back(Lines(first, length, end, LineCount(length), LineKind::kPlain, 0, static_cast<unsigned>(first)));
      for (LineKind kind : kLineKinds)
        for (std::size_t first : {4u, 5u, 16u, 28u})
          for (std::size_t at : {1u, 3u})
            texts.push_back(Lines(first, length, end, LineCount(length), kind, at, static_cast<unsigned>(length)));
      for (std::size_t t = 0; t < texts.size(); ++t) {
        const std::string& text = texts[t];
        const std::size_t offset = (t * 7 + length) % 64;
        for (Mode mode : kModes) {
          SCOPED_TRACE(testing::Message() << "lines of " << length << " at offset " << offset << mode
                                          << testing::PrintToString(text));
          ExpectModel(RunKernel(text, offset, text.size(), text.size() + 8, 100000, mode), text, mode);
          if (HasFailure()) return;
        }
      }
    }
  }
}

// The spans, the output room and the units cut the text at every place
// around the line ends the vector loop crosses: lines of the lengths mail
// programs write (76 Python's email, Thunderbird, Outlook; 72 mpack and
// this program's encoder; 64 PEM; 60) and two that are not whole groups,
// each limit swept alone over a range wide enough for the vector loop.
TEST_P(DecodeKernelTest, CrossedLineEndsKeepTheLimitsOfSpansRoomAndUnits) {
  for (const std::string& end : kLineEnds) {
    for (std::size_t length : {76u, 72u, 64u, 60u, 74u, 19u}) {
      for (LineKind kind : {LineKind::kPlain, LineKind::kStartsWithF, LineKind::kEmptyThenFrom}) {
        const std::string text = Lines(length, length, end, LineCount(length) + 4, kind, 4, 7);
        const std::size_t big = text.size() + 8;
        for (std::size_t limit = 60; limit <= 200; ++limit) {
          for (Mode mode : kModes) {
            SCOPED_TRACE(testing::Message() << "lines of " << length << ", limit " << limit << mode
                                            << testing::PrintToString(text));
            ExpectModel(RunKernel(text, limit % 64, limit, big, 100000, mode), text, mode);
            ExpectModel(RunKernel(text, limit % 64, big, limit, 100000, mode), text, mode);
            ExpectModel(RunKernel(text, limit % 64, big, big, static_cast<std::uint32_t>(limit), mode), text, mode);
            if (HasFailure()) return;
          }
        }
      }
    }
  }
}

// Whether the line before a "From " line is empty is carried from one call
// to the next: each text is given in two spans split at every position (the
// first not the input's end), the second running to the end, in an mbox and
// in any other input. Lines of Base64 long enough for the vector loop stand
// before the separators, whose empty line is made of every kind of line end.
TEST_P(DecodeKernelTest, CarriesTheEmptyLineAcrossEverySplit) {
  const std::string line = Base64(testing_support::RandomBytes(96, 3));  // 128 characters, no pad
  const std::string texts[] = {
      line + "\r\n\r\nFrom x\r\nQUJD",   line + "\n\nFrom x\n",        line + "\r\rFrom x",
      line + "\r\r\nFrom x",             line + "\n\r\nFrom x",        line + "\n\rFrom x",
      line + "\r\nFrom x\r\n\r\nFrom y", line + "\r\n\t\r\nFrom x",  line + "\r\n \r\nFrom x",
      line + "\r\n" + line + "\r\n\r\n\r\nFrom x", "From x\r\n" + line, "\r\nFrom x\r\n" + line,
      line + "\x85\r\n\r\nFrom x",      line + "\r\n\x85\r\nFrom x",
      // Lines whose line ends the vector loop crosses, so that a span ends
      // inside one of them, between its CR and its LF among others.
      Lines(76, 76, "\r\n", 5, LineKind::kEmptyThenFrom, 4, 5), Lines(72, 72, "\n", 5, LineKind::kEmptyThenFrom, 4, 6),
      Lines(64, 64, "\r\n", 5, LineKind::kStartsWithF, 3, 7),
  };
  for (const std::string& text : texts) {
    for (bool mbox : {false, true}) {
      const ModelBody model = DecodeByRule(text, 0, {}, mbox);
      for (std::size_t split = 0; split < text.size(); ++split) {
        SCOPED_TRACE(testing::Message() << "split at " << split << (mbox ? " in an mbox: " : ": ")
                                        << testing::PrintToString(text));
        DecodeKernelState state = StartDecodeKernel(false, 0, 0);
        state.fromStops = mbox;
        struct Run run;  // not the fixture's Run()
        std::size_t ends[] = {split, text.size()};
        for (std::size_t end : ends) {
          DecodeKernelResult r;
          do {
            if (run.stop == DecodeStop::kFromText) state.lineStart = false;
            Span in(split % 64, end - run.consumed);
            std::copy(text.begin() + static_cast<std::ptrdiff_t>(run.consumed),
                      text.begin() + static_cast<std::ptrdiff_t>(end), in.data);
            Span out(0, 400);
            DecodeSpans spans{in.data, end - run.consumed, end == text.size(), out.data, 400, 1000};
            r = DecodeBase64Span(state, spans);
            run.output.append(reinterpret_cast<char*>(out.data), r.produced);
            run.consumed += r.consumed;
            run.units += r.units;
            run.stop = r.stop;
          } while (r.stop == DecodeStop::kFromText);
          if (Ends(r.stop)) break;
        }
        ASSERT_TRUE(run.output == model.output) << run.output.size() << " bytes, " << model.output.size();
        ASSERT_EQ(run.consumed, model.stop);
        ASSERT_EQ(run.units, model.units.size());
        ASSERT_EQ(run.stop == DecodeStop::kFromLine, model.end == ModelBody::kLine);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, DecodeKernelTest, ONDRIX_EACH_SIMD_PATH);

}  // namespace
}  // namespace decoder_tests
