// The decoder's kernel against the plain per-character rule, at every input
// length up to 300 and every offset of the input within a 64-byte window,
// in one call and in calls of every size of span, output and units, on
// each vector path and the scalar one, in an mbox and in any other input.
#include <algorithm>
#include <new>
#include <random>

#include "decoder/base64_kernel.h"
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
};

bool Ends(DecodeStop stop) {
  return stop != DecodeStop::kInput && stop != DecodeStop::kOutput && stop != DecodeStop::kUnits;
}

// Calls the kernel the way the body does: each span runs from the read
// position to `spanSize` bytes on (at least kDecodeLookAhead, or to the end
// of the text), with output room and units of their own sizes; the text
// lies at `offset` in each span's window.
Run RunKernel(const std::string& text, std::size_t offset, std::size_t spanSize, std::size_t room,
              std::uint32_t units, bool mbox) {
  DecodeKernelState state = StartDecodeKernel(false, 0, 0);
  state.fromStops = mbox;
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
    if (Ends(r.stop)) return run;
  }
  ADD_FAILURE() << "the kernel makes no progress";
  return run;
}

void ExpectModel(const Run& run, const std::string& text, bool mbox) {
  ModelBody model = DecodeByRule(text, 0, {}, mbox);
  ASSERT_TRUE(run.output == model.output) << run.output.size() << " bytes, " << model.output.size() << " expected";
  EXPECT_EQ(run.consumed, model.stop);
  EXPECT_EQ(run.units, model.units.size());
  switch (model.end) {
    case ModelBody::kInput: EXPECT_EQ(run.stop, DecodeStop::kEndOfInput); break;
    case ModelBody::kCharacter: EXPECT_EQ(run.stop, DecodeStop::kEndChar); break;
    case ModelBody::kLine:
      EXPECT_TRUE(run.stop == DecodeStop::kLineEnd || run.stop == DecodeStop::kFromLine);
      if (run.stop == DecodeStop::kFromLine) {
        EXPECT_TRUE(mbox);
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
        for (bool mbox : {false, true}) {
          SCOPED_TRACE(testing::Message() << length << " bytes at offset " << offset << (mbox ? " in an mbox: " : ": ")
                                          << testing::PrintToString(text));
          ExpectModel(RunKernel(text, offset, length, length + 8, 1000, mbox), text, mbox);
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
    for (bool mbox : {false, true}) {
      SCOPED_TRACE(testing::Message() << "span " << span << ", room " << room << ", units " << units
                                      << (mbox ? " in an mbox: " : ": ") << testing::PrintToString(text));
      ExpectModel(RunKernel(text, offset, span, room, units, mbox), text, mbox);
      if (HasFailure()) return;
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
          Span in(split % 64, end - run.consumed);
          std::copy(text.begin() + static_cast<std::ptrdiff_t>(run.consumed),
                    text.begin() + static_cast<std::ptrdiff_t>(end), in.data);
          Span out(0, 400);
          DecodeSpans spans{in.data, end - run.consumed, end == text.size(), out.data, 400, 1000};
          DecodeKernelResult r = DecodeBase64Span(state, spans);
          run.output.append(reinterpret_cast<char*>(out.data), r.produced);
          run.consumed += r.consumed;
          run.units += r.units;
          run.stop = r.stop;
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
