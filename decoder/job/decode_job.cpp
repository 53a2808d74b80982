// The decode job driver: opens the input, and turns one part of it after the
// other into a file of its own.
#include <string>
#include <utility>

#include "core/bar.h"
#include "core/helpers.h"
#include "core/mail_files.h"
#include "decoder/job/outcomes.h"
#include "decoder/job/part_writes.h"
#include "resources/resource_ids.h"

namespace {

// The directory an output goes to, with its trailing separator: the run's
// output directory (-d), else the setting `doutputdir`, or the input's own directory when that setting is empty
// (the current directory in a folder job and for a mail in a Maildir).
// `fromSetting` tells which.
std::string OutputDirectory(const PathParts& input, bool* fromSetting) {
  // The run's own directory: every output goes there.
  const char* setting = appState.runOutputDir[0] != 0 ? appState.runOutputDir : appState.decOutputDir;
  // An empty text counts as empty even before the flags were computed: it
  // would otherwise place the output at the root of the file system.
  if ((appState.decOutputDirEmpty && setting != appState.runOutputDir) || setting[0] == 0) {
    *fromSetting = false;
    if (OutputsToCurrentDirectory()) return "";  // never into a mail store
    return std::string(input.drive) + input.dir;
  }
  *fromSetting = true;
  return WithTrailingSeparator(setting);
}

// A part found after the main window was closed: no dialog opens without
// the window and nothing more is written. Its body is read through, only to
// reach the next part, and counted.
void PassOverPart(DecodeStep& step) {
  appState.windowClosedInJob = 1;
  ++appState.partsLeft;
  Sink nothing = NothingSink();
  DecodeFoundBody(nothing);
  if (decodeInput.reader.end == BodyEnd::kInputEnd || ReaderFailed(decodeInput.reader)) {
    FinishInput();
    step.input = InputState::kStopped;
  }
}

// One part of the open input: its name or signature, its output path, then
// its body.
void DecodeNextPart(DecodeStep& step) {
  PathParts input;
  SplitPath(appState.currentFile, &input);
  bool fromSetting = false;
  const std::string outputDir = OutputDirectory(input, &fromSetting);

  FoundPart& part = decodeInput.part;
  PartFound found = SearchPart(decodeInput.reader, decodeInput.search, decodeJob.mediaTypes, part);
  if (ReaderFailed(decodeInput.reader)) return ReadFailed(step);
  if (found == kNoPart) return EndWithoutPart(step);
  // A bare name goes to the current directory.
  std::string namedDir = fromSetting ? outputDir : "";
  const std::string& namelessDir = outputDir;
  OutputName output = found == kNamedPart ? NamedOutput(namedDir, part.name)
                                           : NamelessOutput(namelessDir, input.name, part.extension);

  if (!IsWindow(appState.hMainWnd)) return PassOverPart(step);
  std::string inputName = std::string(input.name) + input.ext;
  if (DecoderFor(part).container != Container::kNone)
    return WriteContainer(step, PartPlaces{std::move(output), namedDir, namelessDir, input.name, inputName});
  if (!Asked(step, output)) return;
  WriteBody(step, std::move(output), inputName);
}

}  // namespace

bool TakeDecodeInput(const char* path) {
  StartDecodeJob();
  if (CopyWhole(appState.currentFile, path, kPathSize)) return true;
  appState.currentFile[0] = 0;
  RecordOutcome(IDS_CANT_OPEN_INPUT, path);
  FinishInput();
  return false;
}

DecodeStep StartDecodePart() {
  DecodeStep step;
  if (appState.inputOpen == 0) {
    int error = 0;
    Stream* in = platform::StreamOpen(appState.currentFile, "rb", &error);
    if (in == nullptr) {
      RecordOutcome(IDS_CANT_OPEN_INPUT, appState.currentFile, error);
      FinishInput();
      step.input = InputState::kStopped;
      return step;
    }
    std::int64_t length = platform::StreamLengthAtOpen(in);
    if (!folderJob.running)  // a folder job's bar runs over all its mails
      appState.bytesPerStep = static_cast<std::uint32_t>(static_cast<std::uint64_t>(length) / kBarDivisor);
    appState.decodeIn = in;
    appState.inputOpen = 1;
    appState.jobBusy = 1;
    StartDecodeInput(in);
    decodeInput.inMaildir = !folderJob.running && IsInMaildir(appState.currentFile);
    // One that does not fit is not compared; `currentFile` still is.
    if (!CopyWhole(appState.decodeInPath, platform::JoinPath("", appState.currentFile).c_str(), kPathSize))
      appState.decodeInPath[0] = 0;
  }
  DecodeNextPart(step);
  return step;
}
