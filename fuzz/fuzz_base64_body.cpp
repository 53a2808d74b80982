// The Base64 body decoder against a plain model of it: one significant byte
// at a time with the line rules that end a body, the 128-entry reverse
// table, the bit writer, and one unit of progress per character through the
// shell's own AdvanceProgress. The fast
// decoder must give the same bytes, the same end (partEnded or inputDone, at
// the same read position), the same accumulator and the same progress, for
// any input and any state the accumulator and the counters start from.
#include <cstring>

#include "decoder/decoder.h"
#include "fuzz/fuzz_support.h"
#include "core/helpers.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// What one body leaves behind.
struct Outcome {
  std::string bytes;
  std::int64_t position;
  WORD partEnded, inputDone, bitBufferReady, pumpCounter;
  std::uint32_t bitBuffer, stepCounter;
  std::int16_t bitCount, progressSteps;
  unsigned long long polls;

  bool operator==(const Outcome&) const = default;
};

// The counters a body starts from, chosen by the input's first bytes.
struct Start {
  WORD ready;
  std::uint32_t bits;
  std::int16_t count;
  std::uint32_t bytesPerStep, stepCounter;
  std::int16_t progressSteps;
};

void Apply(const Start& s) {
  appState.bitBufferReady = s.ready;
  appState.bitBuffer = s.bits;
  appState.bitCount = s.count;
  appState.bytesPerStep = s.bytesPerStep;
  appState.stepCounter = s.stepCounter;
  appState.progressSteps = s.progressSteps;
  appState.partEnded = appState.inputDone = 0;
}

Outcome Collect(std::string bytes, std::int64_t position, unsigned long long polls) {
  return {std::move(bytes),      position,          appState.partEnded,   appState.inputDone,
          appState.bitBufferReady, appState.pumpCounter, appState.bitBuffer, appState.stepCounter,
          appState.bitCount,     appState.progressSteps, polls};
}

// The plain model, over the body bytes in memory.
Outcome Model(const std::string& body, const Start& start, platform::ScriptedHost& host) {
  Apply(start);
  unsigned long long polls = host.polls;
  short table[128];
  for (short& v : table) v = -2;
  for (int k = 0; k < 64; ++k) table[static_cast<unsigned char>(kAlphabet[k])] = static_cast<short>(k);
  table[static_cast<unsigned char>('=')] = -1;
  // The body's line rules: a line end behind the line on which a pad
  // completed a group ends the body, and so does a line that begins with
  // "From " (before it); both set partEnded with the read.
  constexpr int kLineEnds = -2;
  std::size_t at = 0;
  bool lineStart = true, padClosed = false;
  auto next = [&]() -> int {
    for (;;) {
      if (lineStart && body.compare(at, 5, "From ") == 0) {
        appState.partEnded = 1;
        return kLineEnds;
      }
      lineStart = false;
      if (at == body.size()) break;
      int c = static_cast<unsigned char>(body[at++]);
      if (c == '\r' && at < body.size() && body[at] == '\n') continue;
      if (c == '\r' || c == '\n') {
        if (!padClosed) {
          lineStart = true;
          continue;
        }
        if (at == body.size()) break;
        appState.partEnded = 1;
        return kLineEnds;
      }
      if (((c + 1) & 0x7F) > 32) return c;
    }
    appState.inputDone = 1;
    return -1;
  };
  std::string out;
  auto putBits = [&](unsigned value) {
    if (appState.bitBufferReady == 0) {
      appState.bitBuffer = 0;
      appState.bitCount = 0;
      appState.bitBufferReady = 1;
    }
    appState.bitBuffer = (appState.bitBuffer << 6) | value;
    appState.bitCount = static_cast<std::int16_t>(appState.bitCount + 6);
    while (appState.bitCount > 7) {
      out += static_cast<char>((appState.bitBuffer >> (appState.bitCount - 8)) & 0xFF);
      appState.bitCount = static_cast<std::int16_t>(appState.bitCount - 8);
    }
  };
  appState.pumpCounter = 0;
  int phase = 0;  // significant characters of the current group
  int c = next();
  while (c >= 0) {
    short v = table[c & 0x7F];
    if (v == -2) {
      appState.partEnded = 1;
      break;
    }
    phase = (phase + 1) % 4;
    if (v >= 0) putBits(static_cast<unsigned>(v));
    else if (phase == 0) padClosed = true;
    c = next();
    AdvanceProgress();
  }
  return Collect(out, static_cast<std::int64_t>(at), host.polls - polls);
}

std::uint32_t Take32(const std::uint8_t*& data, std::size_t& size) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4 && size > 0; ++i, --size) v = (v << 8) | *data++;
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first bytes choose the starting state: mostly the driver's (an empty
  // accumulator not yet ready), sometimes bits left over and counters near a
  // step of the bar.
  Start start{};
  if (size > 0 && (data[0] & 0x80) != 0) {
    std::uint8_t head = *data++;
    --size;
    start.ready = head & 1;
    start.count = static_cast<std::int16_t>((head >> 1) & 7);
    start.bits = Take32(data, size);
    std::uint32_t steps = Take32(data, size);
    start.bytesPerStep = steps & 0x3FF;
    start.stepCounter = (steps >> 10) & 0x7FF;
    start.progressSteps = static_cast<std::int16_t>(290 + (head >> 4 & 7));
  }
  std::string body(reinterpret_cast<const char*>(data), size);
  std::string root = fuzzing::ScratchRoot();
  std::string inputPath = root + "/body-input.txt", outputPath = root + "/body-output.bin";
  fuzzing::WriteFile(inputPath, data, size);

  fuzzing::Session session(true);
  Outcome expected = Model(body, start, session.host());

  session.OpenDecodeInput(inputPath);
  appState.decodeOut = platform::StreamOpen(outputPath.c_str(), "wb");
  fuzzing::Require(appState.decodeOut != nullptr, "the scratch output opens");
  Apply(start);
  unsigned long long polls = session.host().polls;
  DecodeBase64Body();
  fuzzing::Require(platform::StreamClose(appState.decodeOut), "the output is written");
  appState.decodeOut = nullptr;
  Outcome got = Collect(fuzzing::ReadFile(outputPath), platform::StreamTell(appState.decodeIn),
                        session.host().polls - polls);

  fuzzing::Require(got.bytes == expected.bytes, "the decoded bytes are the model's");
  fuzzing::Require(got.position == expected.position, "the body ends at the model's read position");
  fuzzing::Require(got.partEnded + got.inputDone == 1, "a body ends one way exactly");
  fuzzing::Require(got == expected, "the accumulator and the progress are the model's");
  return 0;
}
