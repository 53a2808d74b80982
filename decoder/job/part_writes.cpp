// One found part written: its output opened through the safe write, its body
// decoded into it, and the output put in place only when all of it was read
// and written.
#include "core/helpers.h"
#include "decoder/job/outcomes.h"
#include "decoder/job/part_writes.h"
#include "resources/resource_ids.h"

namespace {

// The message for an output whose name refused it.
unsigned RefusalMessage(platform::OutputRefusal refusal) {
  return refusal == platform::OutputRefusal::kNamesInput ? IDS_CANT_OVERWRITE_INPUT : IDS_CANT_OPEN_OUTPUT;
}

// The output of one part, or null with the input given up as the message
// says. A path too long for the platform is refused whole, never cut. What
// stands at the output's name is looked at only when the name proves taken
// (ClosePartOutput, DropPartOutput): an output whose name is the input's
// would replace the input it is read from.
Stream* OpenPartOutput(DecodeStep& step, const std::string& outputPath) {
  Stream* out = outputPath.size() < kPathSize ? platform::StreamOpenPartOutput(outputPath.c_str(), appState.decodeIn)
                                              : nullptr;
  if (out == nullptr) GiveUpInput(step, IDS_CANT_OPEN_OUTPUT, outputPath.c_str());
  return out;
}

// Puts the part's output in place under its name; 0, or the message the
// input is given up with: the name's refusal, as if the output could not be
// opened, before a failed write.
unsigned ClosePartOutput(Stream* out) {
  platform::OutputRefusal refusal;
  if (platform::StreamCloseOutput(out, &refusal)) return 0;
  return refusal == platform::OutputRefusal::kNone ? IDS_CANT_WRITE_OUTPUT : RefusalMessage(refusal);
}

// Drops the part's output. True when its name refuses it, for which the
// input is given up, as if the output could not be opened, whatever else
// went wrong with the part.
bool DropPartOutput(DecodeStep& step, Stream* out, const std::string& outputPath) {
  platform::OutputRefusal refusal = platform::StreamOutputRefusal(out);
  platform::StreamDiscard(out);
  if (refusal == platform::OutputRefusal::kNone) return false;
  GiveUpInput(step, RefusalMessage(refusal), outputPath.c_str());
  return true;
}

// Puts a written output in place and records its path; false with the
// input given up when that fails.
bool PutInPlace(DecodeStep& step, Stream* out, const std::string& path) {
  if (unsigned failure = ClosePartOutput(out)) {
    GiveUpInput(step, failure, path.c_str());
    return false;
  }
  RecordOutputPath(decodeJob.written, path);
  return true;
}

}  // namespace

std::string NamedOutputPath(const std::string& dir, const std::string& name) {
  bool longNames = appState.longNames != 0;
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) dot = name.size();
  return UnusedOutputPath(decodeJob.written, dir, name.substr(0, dot), name.substr(dot),
                          longNames ? kLongName : kShortBuilt);
}

std::string NamelessOutputPath(const PartPlaces& places, const std::string& extension) {
  return UnusedOutputPath(decodeJob.written, places.namelessDir, places.inputBase, extension,
                          appState.longNames != 0 ? kLongName : kShortKept);
}

bool Asked(DecodeStep& step, std::string& outputPath) {
  if (appState.autoDecode != 0) return true;
  std::string proposed = outputPath;
  switch (AskOutputPath(outputPath, decodeInput.part.detectedType)) {
    case kSaveChosen:
      return true;
    case kSaveCancelled:
      GiveUpInput(step, IDS_SAVE_CANCELLED, proposed.c_str());
      return false;
    case kSaveNoFilter:
      return false;  // nothing to offer: the next call goes on from here
  }
  return false;
}

BodyOutcome DecodeFoundBody(Sink& sink) {
  appState.bitBufferReady = 0;
  BodyReader& reader = decodeInput.reader;
  reader.end = BodyEnd::kOpen;
  BodyParams params{&decodeInput.part};
  BodyOutcome outcome = DecoderFor(decodeInput.part).decode(params, reader, sink);
  if (reader.end == BodyEnd::kOwnEnd || reader.end == BodyEnd::kEndLine) appState.partEnded = 1;
  return outcome;
}

void ReadFailed(DecodeStep& step) { GiveUpInput(step, IDS_CANT_READ_INPUT, InputShownAs(appState.currentFile)); }

void FinishAtInputEnd(DecodeStep& step) {
  if (decodeInput.reader.end != BodyEnd::kInputEnd) return;
  FinishInput();
  step.input = InputState::kEnded;
}

void WriteBody(DecodeStep& step, const std::string& outputPath, const std::string& inputName) {
  Stream* out = OpenPartOutput(step, outputPath);
  if (out == nullptr) return;
  appState.decodeOut = out;
  SetJobTitle("decoding ", inputName.c_str());
  Sink sink = StreamSink(out);
  BodyOutcome outcome = DecodeFoundBody(sink);
  appState.decodeOut = nullptr;
  bool readFailed = ReaderFailed(decodeInput.reader);
  if (readFailed || outcome != BodyOutcome::kWhole) {
    RestoreTitle();
    if (DropPartOutput(step, out, outputPath)) return;
    if (readFailed) return ReadFailed(step);
    if (outcome == BodyOutcome::kNoData) {
      // A "begin" line in prose: nothing to keep, and the search goes on.
      if (decodeInput.reader.end == BodyEnd::kInputEnd) EndWithoutPart(step);
      return;
    }
    // A yEnc file cut short or whose sizes or CRC-32s disagree: nothing of
    // it is kept, and the job goes on.
    RecordOutcome(IDS_CANT_WRITE_OUTPUT, outputPath.c_str());
    FinishAtInputEnd(step);
    return;
  }
  if (unsigned failure = ClosePartOutput(out)) {
    RestoreTitle();
    GiveUpInput(step, failure, outputPath.c_str());
    return;
  }
  RecordOutputPath(decodeJob.written, outputPath);
  step.partWritten = true;
  step.titleToRestore = true;
  FinishAtInputEnd(step);
}

bool WriteBytes(DecodeStep& step, const std::string& path, const std::string& bytes) {
  Stream* out = OpenPartOutput(step, path);
  if (out == nullptr) return false;
  platform::StreamWrite(out, bytes.data(), bytes.size());
  return PutInPlace(step, out, path);
}

bool WriteCopy(DecodeStep& step, const std::string& path, Stream* from) {
  Stream* out = OpenPartOutput(step, path);
  if (out == nullptr) return false;
  for (;;) {
    std::size_t have = platform::StreamLookAhead(from, 1);
    if (have == 0) break;
    platform::StreamWrite(out, platform::StreamReadable(from).data(), have);
    platform::StreamSkip(from, have);
  }
  if (platform::StreamFailed(from)) {
    platform::StreamDiscard(out);
    GiveUpInput(step, IDS_CANT_WRITE_OUTPUT, path.c_str());
    return false;
  }
  return PutInPlace(step, out, path);
}
