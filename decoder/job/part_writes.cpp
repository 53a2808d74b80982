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
// would replace the input it is read from. A job that keeps existing files
// replaces nothing but what the Save As dialog was told to replace.
Stream* OpenPartOutput(DecodeStep& step, const OutputName& output) {
  platform::TakenPolicy taken = appState.keepExisting != 0 && !output.replaceAnswered ? platform::TakenPolicy::kKeep
                                                                                       : platform::TakenPolicy::kReplace;
  Stream* out = output.path.size() < kPathSize
                    ? platform::StreamOpenPartOutput(output.path.c_str(), appState.decodeIn, taken)
                    : nullptr;
  if (out == nullptr) GiveUpInput(step, IDS_CANT_OPEN_OUTPUT, output.path.c_str());
  return out;
}

// Puts the part's output in place under its name; 0, or the message the
// input is given up with: the name's refusal, as if the output could not be
// opened, before a failed write. A name found taken by an output that
// replaces nothing is recorded as the job's own, so that no later part
// tries it, and the output goes under the next name of its numbering, until
// one is free; `output.path` then names it.
unsigned ClosePartOutput(Stream* out, OutputName& output) {
  platform::OutputRefusal refusal;
  for (;;) {
    if (platform::StreamCloseOutput(out, &refusal)) return 0;
    if (refusal != platform::OutputRefusal::kNameTaken) break;
    RecordOutputPath(decodeJob.written, output.path);
    output.path = UnusedOutputPath(decodeJob.written, output.dir, output.base, output.ext, output.style);
    if (output.path.size() >= kPathSize || !platform::StreamRetargetOutput(out, output.path.c_str())) {
      platform::StreamDiscard(out);
      return IDS_CANT_OPEN_OUTPUT;
    }
  }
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
bool PutInPlace(DecodeStep& step, Stream* out, OutputName& output) {
  if (unsigned failure = ClosePartOutput(out, output)) {
    GiveUpInput(step, failure, output.path.c_str());
    return false;
  }
  RecordOutputPath(decodeJob.written, output.path);
  return true;
}

// The path the Save As dialog gave `output`, and what it is numbered from
// should it prove taken: the user's name is kept whole, never cut to 8.3.
// The dialog asked about a file at that name, and was told to replace it.
void Chosen(OutputName& output) {
  output.dir = platform::DirectoryPart(output.path);
  std::string name = output.path.substr(output.dir.size());
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) dot = name.size();
  output.base = name.substr(0, dot);
  output.ext = name.substr(dot);
  output.style = appState.longNames != 0 ? kLongName : kShortKept;
  output.replaceAnswered = appState.keepExisting != 0 && platform::FileExists(output.path.c_str());
}

}  // namespace

OutputName NumberedOutput(const std::string& dir, const std::string& base, const std::string& ext, NameStyle style) {
  return {UnusedOutputPath(decodeJob.written, dir, base, ext, style), dir, base, ext, style};
}

OutputName NamedOutput(const std::string& dir, const std::string& name) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) dot = name.size();
  return NumberedOutput(dir, name.substr(0, dot), name.substr(dot), appState.longNames != 0 ? kLongName : kShortBuilt);
}

OutputName NamelessOutput(const std::string& dir, const std::string& inputBase, const std::string& extension) {
  return NumberedOutput(dir, inputBase, extension, appState.longNames != 0 ? kLongName : kShortKept);
}

bool Asked(DecodeStep& step, OutputName& output) {
  if (appState.autoDecode != 0) return true;
  std::string proposed = output.path;
  switch (AskOutputPath(output.path, decodeInput.part.detectedType)) {
    case kSaveChosen:
      Chosen(output);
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

void ReadFailed(DecodeStep& step) { GiveUpInput(step, IDS_CANT_READ_INPUT, appState.currentFile); }

void FinishAtInputEnd(DecodeStep& step) {
  if (decodeInput.reader.end != BodyEnd::kInputEnd) return;
  FinishInput();
  step.input = InputState::kEnded;
}

void WriteBody(DecodeStep& step, OutputName output, const std::string& inputName) {
  const std::string& outputPath = output.path;
  Stream* out = OpenPartOutput(step, output);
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
  if (unsigned failure = ClosePartOutput(out, output)) {
    RestoreTitle();
    GiveUpInput(step, failure, outputPath.c_str());
    return;
  }
  RecordOutputPath(decodeJob.written, outputPath);
  step.partWritten = true;
  step.titleToRestore = true;
  FinishAtInputEnd(step);
}

bool WriteBytes(DecodeStep& step, OutputName& output, const std::string& bytes) {
  Stream* out = OpenPartOutput(step, output);
  if (out == nullptr) return false;
  platform::StreamWrite(out, bytes.data(), bytes.size());
  return PutInPlace(step, out, output);
}

bool WriteCopy(DecodeStep& step, OutputName& output, Stream* from) {
  Stream* out = OpenPartOutput(step, output);
  if (out == nullptr) return false;
  for (;;) {
    std::size_t have = platform::StreamLookAhead(from, 1);
    if (have == 0) break;
    platform::StreamWrite(out, platform::StreamReadable(from).data(), have);
    platform::StreamSkip(from, have);
  }
  if (platform::StreamFailed(from)) {
    platform::StreamDiscard(out);
    GiveUpInput(step, IDS_CANT_WRITE_OUTPUT, output.path.c_str());
    return false;
  }
  return PutInPlace(step, out, output);
}
