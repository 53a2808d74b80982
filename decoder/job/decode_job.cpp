// The decode job driver: opens the input (a file, standard input, or a FIFO
// or device named as one), and turns one part of it after the other into a
// file of its own.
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

}  // namespace

void DecodeNextPart(DecodeStep& step) {
  PathParts input;
  SplitPath(InputShownAs(appState.currentFile), &input);
  bool fromSetting = false;
  const std::string outputDir = OutputDirectory(input, &fromSetting);

  FoundPart& part = decodeInput.part;
  PartFound found = SearchPart(decodeInput.reader, decodeInput.search, decodeJob.mediaTypes, part);
  if (ReaderFailed(decodeInput.reader)) return ReadFailed(step);
  if (found == kNoPart) return EndWithoutPart(step);
  // A file that names itself in its own header (BinHex) goes under that
  // name; the part's own stands when the header cannot be read.
  const DecoderChoice choice = DecoderFor(part);
  std::string ownName;
  bool named = choice.nameAhead != nullptr && choice.nameAhead(decodeInput.reader, part, ownName);
  if (ReaderFailed(decodeInput.reader)) return ReadFailed(step);
  if (named) {
    std::string name = FileNameFrom(ownName);
    if (!name.empty()) {
      part.name = std::move(name);
      found = kNamedPart;
    }
  }
  // A bare name goes to the current directory.
  std::string namedDir = fromSetting ? outputDir : "";
  const std::string& namelessDir = outputDir;
  // A whole input that is one file goes, as it is, under the input's own name.
  OutputName output = found == kNamedPart ? NamedOutput(namedDir, part.name)
                      : part.form == BodyForm::kWholeInput
                          ? NamelessOutput(namelessDir, input.name, input.ext[0] != 0 ? input.ext : part.extension)
                          : NamelessOutput(namelessDir, input.name, part.extension);

  if (!IsWindow(appState.hMainWnd)) return PassOverPart(step);
  std::string inputName = std::string(input.name) + input.ext;
  if (choice.container == Container::kFragment) return KeepFragment(step);
  if (choice.container != Container::kNone)
    return WriteContainer(step, PartPlaces{std::move(output), namedDir, namelessDir, input.name, inputName});
  if (!Asked(step, output)) return;
  WriteBody(step, std::move(output), inputName);
}

namespace {

// The stream of `currentFile`: standard input, whatever its descriptor
// is; a FIFO or a device only when named as an input (copied whole); else
// a regular file. Null with the outcome recorded.
Stream* OpenDecodeInput() {
  const char* path = appState.currentFile;
  platform::InputFailure failure = platform::InputFailure::kCannotOpen;
  int error = 0;  // the system's reason, for a file opened by its path
  Stream* in = IsStandardInput(path) ? platform::StreamOpenStandardInput(&failure)
               : decodeJob.inputNamed ? platform::StreamOpenNamedInput(path, &failure)
                                      : platform::StreamOpen(path, "rb", &error);
  if (in == nullptr)
    RecordOutcome(failure == platform::InputFailure::kCannotRead ? IDS_CANT_READ_INPUT : IDS_CANT_OPEN_INPUT,
                  InputShownAs(path), error);
  return in;
}

}  // namespace

void DecodeNestedInput(DecodeStep& step, Stream* joined) {
  // A split message joined inside a joined message, and so on, deeper than
  // mails nest in signed mails is not decoded: a hostile mail's.
  if (decodeInput.depth >= kNestedMailDepth) {
    platform::StreamClose(joined);
    RecordOutcome(IDS_CANT_WRITE_OUTPUT, InputShownAs(appState.currentFile));
    return FinishAtInputEnd(step);
  }
  appState.partEnded = 0;
  if (!DecodeNestedMail(step, joined)) return;
  // A joined message is data of its input, whatever it held.
  appState.partEnded = 1;
  FinishAtInputEnd(step);
}

void MarkInputNamed() { decodeJob.inputNamed = true; }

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
    Stream* in = OpenDecodeInput();
    if (in == nullptr) {
      FinishInput();
      step.input = InputState::kStopped;
      return step;
    }
    // The bytes to be read: a file's from where it is read, or its copy's.
    std::int64_t length = platform::StreamBytesLeft(in);
    if (!folderJob.running)  // a folder job's bar runs over all its mails
      appState.bytesPerStep = static_cast<std::uint32_t>(static_cast<std::uint64_t>(length) / kBarDivisor);
    appState.decodeIn = in;
    appState.inputOpen = 1;
    appState.jobBusy = 1;
    StartDecodeInput(in);
    bool standardInput = IsStandardInput(appState.currentFile);
    // A folder job's outputs go to the current directory in any case.
    decodeInput.noDirectory =
        !folderJob.running && (standardInput || platform::StreamReadsCopy(in) ||
                               platform::IsSystemDirectory(DirectoryOfPath(appState.currentFile)));
    decodeInput.inMaildir = !folderJob.running && IsInMaildir(appState.currentFile);
    // One that does not fit is not compared; `currentFile` still is. No
    // path names standard input.
    if (standardInput ||
        !CopyWhole(appState.decodeInPath, platform::JoinPath("", appState.currentFile).c_str(), kPathSize))
      appState.decodeInPath[0] = 0;
  }
  DecodeNextPart(step);
  return step;
}
