// The Base64 encoding stream: the bytes of `encodeIn` as lines of 72
// characters on `encodeOut`.
//
// The exact routines below read one byte, count one unit of progress and
// write one character at a time. The body runs them only where they decide
// something: at a unit at which AdvanceProgress has work to do, across a
// refill of the input or a flush of the output, and at the end of the input.
// Everywhere else the kernel takes whole groups of three bytes straight
// from the input buffer into the output buffer, with the units counted in
// one sum.
#include "encoder/base64_kernel.h"
#include "encoder/encode_parts.h"
#include "encoder/encoder.h"
#include "core/bar.h"
#include "core/helpers.h"

namespace {

// One byte is read, and counted as one unit of progress, each time the
// accumulator holds fewer bits than wanted; the read that meets the end of
// the input counts too, and each later request meets it again.
inline unsigned NextBits(int want, int* got) {
  appState.readerAtEnd = 0;
  while (appState.bitCount < want && appState.readerAtEnd == 0) {
    int c = platform::StreamGetc(appState.encodeIn);
    AdvanceProgress();
    if (c == platform::kEndOfStream) {  // the end, or a read error
      appState.readerAtEnd = 1;
      appState.inputDone = 1;
      appState.progressSteps = kBarSteps;
      appState.pumpCounter = 0;
    } else {
      appState.bitBuffer = (appState.bitBuffer << 8) | static_cast<std::uint32_t>(c);
      appState.bitCount = static_cast<std::int16_t>(appState.bitCount + 8);
    }
  }
  std::uint32_t value;
  if (appState.bitCount < want) {
    // The last bits of the input, at the top of the group, zeros below.
    value = appState.bitBuffer << (want - appState.bitCount);
    *got = appState.bitCount;
    appState.bitCount = 0;
  } else {
    value = appState.bitBuffer >> (appState.bitCount - want);
    *got = want;
    appState.bitCount = static_cast<std::int16_t>(appState.bitCount - want);
  }
  return value & ((1u << want) - 1u);
}

inline void PutChar(int c) {
  platform::StreamPutc(appState.encodeOut, c);
  if (++appState.outputColumn >= kEncodedLineLength) {
    platform::StreamPutc(appState.encodeOut, '\n');
    appState.outputColumn = 0;
  }
}

// Runs where a group of four characters has just been completed (no bits
// pending, the column a multiple of 4), and returns in that same state: the
// kernel takes as many whole groups as the buffers hold and no unit of them
// needs AdvanceProgress, and leaves the bytes, the column, the accumulator
// and the counters that the exact routines would leave. Inlined: it runs
// after every group the exact routines complete, a few hundred times per
// body of a small file, and its call cost as much as its work.
[[gnu::always_inline]] inline void EncodeWholeGroups() {
  platform::Stream* in = appState.encodeIn;
  platform::Stream* out = appState.encodeOut;
  const std::uint32_t quiet = QuietProgressUnits();
  // With fewer quiet units than a group's three bytes, as between most
  // steps of the bar of a small file, the kernel would take nothing.
  if (quiet < 3) return;
  EncodeKernelState state{appState.bitBuffer, appState.outputColumn};
  std::span<const unsigned char> bytes = platform::StreamReadable(in);
  std::span<unsigned char> room = platform::StreamWritable(out);
  EncodeKernelResult r = EncodeBase64Groups(state, bytes.data(), bytes.size(), quiet, room.data(), room.size(),
                                            platform::StreamTextMode(out));
  platform::StreamSkip(in, r.consumed);
  platform::StreamCommit(out, r.produced);
  CountQuietUnits(static_cast<std::uint32_t>(r.consumed));
  appState.bitBuffer = state.bits;
  appState.outputColumn = static_cast<WORD>(state.column);
}

}  // namespace

unsigned ReadBits(int want, int* got) { return NextBits(want, got); }

void PutEncodedChar(int c) { PutChar(c); }

// The pad characters go straight to the stream: they complete the last group
// of four and never break a line.
void PadEncodedGroup() {
  while (appState.outputColumn % 4 != 0) {
    platform::StreamPutc(appState.encodeOut, '=');
    ++appState.outputColumn;
  }
}

void EncodeBase64Body() {
  // Nothing is carried over from an earlier job, a decode job included.
  appState.pumpCounter = 0;
  appState.outputColumn = 0;
  appState.bitBuffer = 0;
  appState.bitCount = 0;
  EncodeWholeGroups();
  int got = 0;
  unsigned value = NextBits(6, &got);
  // Each request asks for as many bits as the last one delivered: after a
  // short final group of 2 or 4 bits the next request meets the end again
  // and delivers none.
  while (got > 0) {
    PutChar(kEncodeAlphabet[value]);
    if (appState.bitCount == 0 && got == 6) EncodeWholeGroups();
    value = NextBits(got, &got);
  }
  PadEncodedGroup();
  platform::StreamPutc(appState.encodeOut, '\n');
}
