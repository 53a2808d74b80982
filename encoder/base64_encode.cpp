// The Base64 encoding stream: the bytes of `encodeIn` as lines of 72
// characters on `encodeOut`.
#include "encoder/encoder.h"
#include "shell/helpers.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kLineLength = 72;  // a multiple of 4, so a group of four never spans two lines
constexpr std::int16_t kFullBar = 296;

// The current request of the bit reader met the end of the input.
WORD readerAtEnd = 0;

// The routines below are defined here once and inlined into the body loop,
// which runs them for every byte; the named entry points call the same code.

// One byte is read, and counted as one unit of progress, each time the
// accumulator holds fewer bits than wanted; the read that meets the end of
// the input counts too, and each later request meets it again.
inline unsigned NextBits(int want, int* got) {
  readerAtEnd = 0;
  while (appState.bitCount < want && readerAtEnd == 0) {
    int c = platform::StreamGetc(appState.encodeIn);
    AdvanceProgress();
    if (c == platform::kEndOfStream) {  // the end, or a read error
      readerAtEnd = 1;
      appState.inputDone = 1;
      appState.progressSteps = kFullBar;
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
  if (++appState.outputColumn >= kLineLength) {
    platform::StreamPutc(appState.encodeOut, '\n');
    appState.outputColumn = 0;
  }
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
  int got = 0;
  unsigned value = NextBits(6, &got);
  // Each request asks for as many bits as the last one delivered: after a
  // short final group of 2 or 4 bits the next request meets the end again
  // and delivers none.
  while (got > 0) {
    PutChar(kAlphabet[value]);
    value = NextBits(got, &got);
  }
  PadEncodedGroup();
  platform::StreamPutc(appState.encodeOut, '\n');
}
