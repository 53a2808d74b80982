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
  int error = 0;
  Stream* out = output.path.size() < kPathSize
                    ? platform::StreamOpenPartOutput(output.path.c_str(), appState.decodeIn, taken, &error)
                    : nullptr;
  if (out == nullptr) GiveUpInput(step, IDS_CANT_OPEN_OUTPUT, output.path.c_str(), error);
  return out;
}

// Puts the part's output in place under its name; 0, or the message the
// input is given up with (and its reason in *error): the name's refusal, as
// if the output could not be opened, before a failed write. A name found
// taken by an output that replaces nothing is recorded as the job's own, so
// that no later part tries it, and the output goes under the next name of
// its numbering, until one is free; `output.path` then names it.
unsigned ClosePartOutput(Stream* out, OutputName& output, int* error) {
  platform::OutputRefusal refusal;
  for (;;) {
    if (platform::StreamCloseOutput(out, &refusal, error)) return 0;
    if (refusal != platform::OutputRefusal::kNameTaken) break;
    RecordOutputPath(decodeJob.written, output.path);
    output.path = UnusedOutputPath(decodeJob.written, output.dir, output.base, output.ext, output.style);
    if (output.path.size() >= kPathSize || !platform::StreamRetargetOutput(out, output.path.c_str())) {
      platform::StreamDiscard(out);
      *error = 0;
      return IDS_CANT_OPEN_OUTPUT;
    }
  }
  return refusal == platform::OutputRefusal::kNone ? IDS_CANT_WRITE_OUTPUT : RefusalMessage(refusal);
}

// Drops the part's output. True when its name refuses it, for which the
// input is given up, as if the output could not be opened, whatever else
// went wrong with the part.
bool DropPartOutput(DecodeStep& step, Stream* out, const std::string& outputPath) {
  int error = 0;
  platform::OutputRefusal refusal = platform::StreamOutputRefusal(out, &error);
  platform::StreamDiscard(out);
  if (refusal == platform::OutputRefusal::kNone) return false;
  GiveUpInput(step, RefusalMessage(refusal), outputPath.c_str(), error);
  return true;
}

// Puts a written output in place; false with the input given up when that
// fails. `output.path` then names the file written.
bool PutInPlace(DecodeStep& step, Stream* out, OutputName& output) {
  int error = 0;
  if (unsigned failure = ClosePartOutput(out, output, &error)) {
    GiveUpInput(step, failure, output.path.c_str(), error);
    return false;
  }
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
  // A run at the console asks only when told to; the window, as its
  // settings say. A listing asks nothing: it tells the name proposed.
  bool asks = appState.consoleRun != 0 ? appState.askParts != 0 : appState.autoDecode == 0;
  if (!asks || ListsOnly()) return true;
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

void ReadFailed(DecodeStep& step) {
  GiveUpInput(step, IDS_CANT_READ_INPUT, InputShownAs(appState.currentFile),
              platform::StreamError(decodeInput.reader.in));
}

void FinishAtInputEnd(DecodeStep& step) {
  if (decodeInput.reader.end != BodyEnd::kInputEnd) return;
  FinishInput();
  step.input = InputState::kEnded;
}

void WriteBody(DecodeStep& step, OutputName output, const std::string& inputName) {
  const std::string& outputPath = output.path;
  // A listing decodes the body as a write would, into a sink that only
  // counts, and opens no output.
  Stream* out = nullptr;
  if (!ListsOnly() && (out = OpenPartOutput(step, output)) == nullptr) return;
  appState.decodeOut = out;
  SetJobTitle("decoding ", inputName.c_str());
  Sink sink = out != nullptr ? StreamSink(out) : NothingSink();
  BodyOutcome outcome = DecodeFoundBody(sink);
  appState.decodeOut = nullptr;
  bool readFailed = ReaderFailed(decodeInput.reader);
  if (readFailed || outcome != BodyOutcome::kWhole) {
    RestoreTitle();
    if (out != nullptr && DropPartOutput(step, out, outputPath)) return;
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
  int error = 0;
  if (unsigned failure = out != nullptr ? ClosePartOutput(out, output, &error) : 0) {
    RestoreTitle();
    GiveUpInput(step, failure, outputPath.c_str(), error);
    return;
  }
  RecordFile(outputPath, sink.count, "");
  step.partWritten = true;
  step.titleToRestore = true;
  FinishAtInputEnd(step);
}

bool WriteBytes(DecodeStep& step, OutputName& output, const std::string& bytes, const std::string& containerPath) {
  if (ListsOnly()) {
    RecordFile(output.path, bytes.size(), containerPath);
    return true;
  }
  Stream* out = OpenPartOutput(step, output);
  if (out == nullptr) return false;
  platform::StreamWrite(out, bytes.data(), bytes.size());
  if (!PutInPlace(step, out, output)) return false;
  RecordFile(output.path, bytes.size(), containerPath);
  return true;
}

bool WriteCopy(DecodeStep& step, OutputName& output, Stream* from) {
  Stream* out = OpenPartOutput(step, output);
  if (out == nullptr) return false;
  std::uint64_t copied = 0;
  for (;;) {
    std::size_t have = platform::StreamLookAhead(from, 1);
    if (have == 0) break;
    platform::StreamWrite(out, platform::StreamReadable(from).data(), have);
    platform::StreamSkip(from, have);
    copied += have;
  }
  if (platform::StreamFailed(from)) {
    platform::StreamDiscard(out);
    GiveUpInput(step, IDS_CANT_WRITE_OUTPUT, output.path.c_str(), platform::StreamError(from));
    return false;
  }
  if (!PutInPlace(step, out, output)) return false;
  RecordFile(output.path, copied, "");
  return true;
}

void RecordFile(const std::string& path, std::uint64_t size, const std::string& containerPath) {
  RecordOutputPath(decodeJob.written, path);
  RecordPartFile(path, size, containerPath);
}
