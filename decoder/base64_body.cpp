// The Base64 decoding stream: significant bytes in, decoded bytes out.
#include <array>
#include <cstdint>

#include "decoder/decoder.h"
#include "shell/helpers.h"

namespace {

constexpr int kPad = -1;   // '=' carries no bits and does not realign the stream
constexpr int kEnd = -2;   // outside the alphabet: the body ends here
constexpr int kSkip = -3;  // dropped before the lookup, like a line end

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// One entry per byte value. A byte is looked up by its low seven bits, so
// 0xC1 decodes like 'A' and 0xA0 ends a body like a space. The bytes whose low
// seven bits are a control character or DEL (0-31, 127, 128-159, 255) are
// dropped; the space is not, and ends the body.
constexpr std::array<std::int8_t, 256> BuildTable() {
  std::array<std::int8_t, 128> low{};
  for (auto& v : low) v = kEnd;
  for (int k = 0; k < 64; ++k) low[static_cast<unsigned char>(kAlphabet[k])] = static_cast<std::int8_t>(k);
  low['='] = kPad;
  std::array<std::int8_t, 256> table{};
  for (int c = 0; c < 256; ++c) {
    int seven = c & 0x7F;
    table[c] = (seven < 32 || seven == 127) ? kSkip : low[seven];
  }
  return table;
}
constexpr std::array<std::int8_t, 256> kTable = BuildTable();

// Units of progress until the next one at which AdvanceProgress has work to
// do (a message to let through, or a step of the bar), that unit included.
std::uint32_t UnitsToNextEvent() {
  std::uint32_t toPump = appState.pumpCounter < 100 ? 100u - appState.pumpCounter : 1u;
  // The bar steps when the counter equals bytesPerStep after the count; a
  // counter already past it only comes back round after 2^32 units.
  std::uint32_t toStep = appState.bytesPerStep - appState.stepCounter;
  if (toStep == 0) toStep = UINT32_MAX;
  return toPump < toStep ? toPump : toStep;
}

}  // namespace

int NextEncodedChar() {
  for (;;) {
    int c = platform::StreamGetc(appState.decodeIn);
    if (c < 0) {
      appState.inputDone = 1;
      return -1;
    }
    if (((c + 1) & 0x7F) > 32) return c;
  }
}

void PutBits(unsigned value, int count) {
  if (appState.bitBufferReady == 0) {
    appState.bitBuffer = 0;
    appState.bitCount = 0;
    appState.bitBufferReady = 1;
  }
  appState.bitBuffer = (appState.bitBuffer << count) | value;
  appState.bitCount = static_cast<std::int16_t>(appState.bitCount + count);
  while (appState.bitCount > 7) {
    platform::StreamPutByte(appState.decodeOut, static_cast<int>((appState.bitBuffer >> (appState.bitCount - 8)) & 0xFF));
    appState.bitCount = static_cast<std::int16_t>(appState.bitCount - 8);
  }
}

// Works like a loop of NextEncodedChar, PutBits(v, 6) and AdvanceProgress per
// character, with the accumulator in registers and the progress counters
// added up between the units at which AdvanceProgress has something to do.
void DecodeBase64Body() {
  appState.pumpCounter = 0;
  Stream* in = appState.decodeIn;
  Stream* out = appState.decodeOut;
  int c = NextEncodedChar();
  if (c < 0) return;

  bool ready = appState.bitBufferReady != 0;
  std::uint32_t bits = ready ? appState.bitBuffer : 0;
  int count = ready ? appState.bitCount : 0;
  std::uint32_t untilEvent = UnitsToNextEvent();
  std::uint32_t counted = 0;  // units not yet added to the progress counters
  auto storeBits = [&] {
    if (!ready) return;  // no PutBits yet: the fields stay as they were
    appState.bitBuffer = bits;
    appState.bitCount = static_cast<std::int16_t>(count);
    appState.bitBufferReady = 1;
  };

  int v = kTable[c];
  for (;;) {
    if (v == kEnd) {
      appState.partEnded = 1;
      break;
    }
    if (v >= 0) {
      ready = true;
      bits = (bits << 6) | static_cast<std::uint32_t>(v);
      count += 6;
      if (count > 7) {
        count -= 8;
        platform::StreamPutByte(out, static_cast<int>((bits >> count) & 0xFF));
      }
    }
    // The next significant character, or the end of the input.
    int b;
    do {
      b = platform::StreamGetc(in);
    } while (b >= 0 && (v = kTable[b]) == kSkip);
    if (--untilEvent == 0) {
      appState.stepCounter += counted;
      appState.pumpCounter = static_cast<WORD>(appState.pumpCounter + counted);
      counted = 0;
      storeBits();
      AdvanceProgress();
      untilEvent = UnitsToNextEvent();
    } else {
      ++counted;
    }
    if (b < 0) {
      appState.inputDone = 1;
      break;
    }
  }
  appState.stepCounter += counted;
  appState.pumpCounter = static_cast<WORD>(appState.pumpCounter + counted);
  storeBits();
}
