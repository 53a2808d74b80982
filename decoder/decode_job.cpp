// The decode job driver: opens the input, and turns one part of it after the
// other into a file of its own.
#include <cstring>
#include <string>
#include <vector>

#include "decoder/decoder.h"
#include "decoder/decode_parts.h"
#include "decoder/job_endings.h"
#include "resources/resource_ids.h"
#include "core/bar.h"
#include "core/helpers.h"

namespace {

// The directory an output goes to, with its trailing separator: the setting
// `doutputdir`, or the input's own directory when that setting is empty
// (the current directory in a folder job and for a mail in a Maildir).
// `fromSetting` tells which.
std::string OutputDirectory(const PathParts& input, bool* fromSetting) {
  const char* setting = appState.decOutputDir;
  // An empty text counts as empty even before the flags were computed: it
  // would otherwise place the output at the root of the file system.
  if (appState.decOutputDirEmpty || setting[0] == 0) {
    *fromSetting = false;
    if (OutputsToCurrentDirectory()) return "";  // never into a mail store
    return std::string(input.drive) + input.dir;
  }
  *fromSetting = true;
  return WithTrailingSeparator(setting);
}

void ReadFailed() { GiveUpInput(IDS_CANT_READ_INPUT, appState.currentFile); }

struct BodyResult {
  bool sound = true;  // false: a yEnc file whose sizes or CRC-32s disagree
  bool data = true;   // false: a uuencoded part without a data line
};

// Decodes the part's body from `decodeIn` into `decodeOut` in its transfer
// encoding.
BodyResult DecodePartBody() {
  BodyResult result;
  switch (decodeJob.partBody) {
    case kBodyQuotedPrintable:
    case kBodyPlain:
      DecodeTextBody(decodeJob.partBody == kBodyQuotedPrintable);
      break;
    case kBodyUuencode:
    case kBodyUuBlock:
      result.data = DecodeUuBody();
      break;
    case kBodyYencBlock:
      result.sound = DecodeYencBody();
      break;
    default:
      DecodeBase64Body();
      break;
  }
  return result;
}

// The message for an output whose name refused it.
unsigned RefusalMessage(platform::OutputRefusal refusal) {
  return refusal == platform::OutputRefusal::kNamesInput ? IDS_CANT_OVERWRITE_INPUT : IDS_CANT_OPEN_OUTPUT;
}

// The output of one part, or null with the input given up as the message
// says. A path too long for the platform is refused whole, never cut. What
// stands at the output's name is looked at only when the name proves taken
// (ClosePartOutput, DropPartOutput): an output whose name is the input's
// would replace the input it is read from.
Stream* OpenPartOutput(const std::string& outputPath) {
  Stream* out = outputPath.size() < kPathSize ? platform::StreamOpenPartOutput(outputPath.c_str(), appState.decodeIn)
                                              : nullptr;
  if (out == nullptr) GiveUpInput(IDS_CANT_OPEN_OUTPUT, outputPath.c_str());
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
bool DropPartOutput(Stream* out, const std::string& outputPath) {
  platform::OutputRefusal refusal = platform::StreamOutputRefusal(out);
  platform::StreamDiscard(out);
  if (refusal == platform::OutputRefusal::kNone) return false;
  GiveUpInput(RefusalMessage(refusal), outputPath.c_str());
  return true;
}

// Decodes the body into `outputPath` and ends the part as the body ended.
void WriteBody(const std::string& outputPath, const PathParts& input) {
  Stream* out = OpenPartOutput(outputPath);
  if (out == nullptr) return;
  appState.decodeOut = out;
  std::string inputName = std::string(input.name) + input.ext;
  SetJobTitle("decoding ", inputName.c_str());
  appState.bitBufferReady = 0;
  BodyResult body = DecodePartBody();
  appState.decodeOut = nullptr;
  // A part is put in place only when all of it was read and written.
  bool readFailed = platform::StreamFailed(appState.decodeIn);
  if (readFailed || !body.data || !body.sound) {
    RestoreTitle();
    if (DropPartOutput(out, outputPath)) return;
    if (readFailed) return ReadFailed();
    if (!body.data) {
      if (appState.inputDone) EndWithoutPart();
      return;
    }
    // A yEnc file whose sizes or CRC-32s disagree: nothing of it is kept,
    // and the job goes on.
    ShowDecodeMessage(IDS_CANT_WRITE_OUTPUT, outputPath.c_str());
    if (appState.inputDone) {
      FinishInput();
      CloseAfterInput();
    }
    return;
  }
  if (unsigned failure = ClosePartOutput(out)) {
    RestoreTitle();
    GiveUpInput(failure, outputPath.c_str());
    return;
  }
  RecordOutputPath(outputPath);
  if (decodeJob.folder.running == 0) appState.progressSteps = kBarSteps;
  InvalidateRect(appState.hMainWnd, nullptr, TRUE);
  if (appState.inputDone) {
    FinishInput();
    if (CloseAfterInput()) return;
  }
  RestoreTitle();
}

// A part found after the main window was closed: no dialog opens without
// the window and nothing more is written. Its body is read into a temporary
// file beside `outputPath` that is removed, only to reach the next part.
void PassOverPart(const std::string& outputPath) {
  appState.windowClosedInJob = 1;
  bool namesInput = false;
  Stream* out = outputPath.size() < kPathSize
                    ? platform::StreamOpenOutput(outputPath.c_str(), "wb", appState.decodeIn, &namesInput)
                    : nullptr;
  ++appState.partsLeft;
  if (out == nullptr) return FinishInput();  // the later parts cannot be reached, nor counted
  appState.decodeOut = out;
  appState.bitBufferReady = 0;
  DecodePartBody();
  appState.decodeOut = nullptr;
  platform::StreamDiscard(out);
  if (appState.inputDone || platform::StreamFailed(appState.decodeIn)) FinishInput();
}

// The output path of a part named `name`: the setting's directory, or the
// current directory for a bare name; numbered when taken in this job.
std::string NamedOutputPath(const std::string& dir, const std::string& name) {
  bool longNames = appState.longNames != 0;
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) dot = name.size();
  return UnusedOutputPath(dir, name.substr(0, dot), name.substr(dot), longNames ? kLongName : kShortBuilt);
}

// With Auto Decode off, the Save As dialog for `outputPath`. False when the
// input is given up (cancelled) or nothing is to be written now.
bool Asked(std::string& outputPath) {
  if (appState.autoDecode != 0) return true;
  std::string proposed = outputPath;
  switch (AskOutputPath(outputPath)) {
    case kSaveChosen:
      return true;
    case kSaveCancelled:
      GiveUpInput(IDS_SAVE_CANCELLED, proposed.c_str());
      return false;
    case kSaveNoFilter:
      return false;  // nothing to offer: the next call goes on from here
  }
  return false;
}

// Writes `bytes` under `outputPath`; false when the input is given up.
bool WriteBytes(const std::string& outputPath, const std::string& bytes) {
  Stream* out = OpenPartOutput(outputPath);
  if (out == nullptr) return false;
  platform::StreamWrite(out, bytes.data(), bytes.size());
  if (unsigned failure = ClosePartOutput(out)) {
    GiveUpInput(failure, outputPath.c_str());
    return false;
  }
  RecordOutputPath(outputPath);
  return true;
}

// A TNEF part: each file inside it through the same naming, Save As and
// safe write as any part; the part itself only when it holds none. False
// when it is to be written as any other part from `bodyStart`.
bool WriteTnefPart(std::string outputPath, const std::string& namedDir, const PathParts& input,
                   std::int64_t bodyStart) {
  std::string inputName = std::string(input.name) + input.ext;
  SetJobTitle("decoding ", inputName.c_str());
  std::vector<TnefFile> files;
  std::string decoded;
  TnefPart unpacked = UnpackTnefPart(files, decoded);
  if (platform::StreamFailed(appState.decodeIn)) {
    RestoreTitle();
    ReadFailed();
    return true;
  }
  if (unpacked == kTnefTooLarge) {
    platform::StreamSeek(appState.decodeIn, bodyStart);
    appState.inputDone = 0;
    appState.partEnded = 0;
    RestoreTitle();
    return false;
  }
  if (unpacked == kTnefAsItIs) {
    if (!Asked(outputPath) || !WriteBytes(outputPath, decoded)) return true;
  }
  for (const TnefFile& file : files) {
    std::string name = BlockName(file.name);
    std::string path = name.empty() ? outputPath : NamedOutputPath(namedDir, name);
    if (!Asked(path) || !WriteBytes(path, file.data)) return true;
  }
  appState.progressSteps = kBarSteps;
  InvalidateRect(appState.hMainWnd, nullptr, TRUE);
  if (appState.inputDone) {
    FinishInput();
    if (CloseAfterInput()) return true;
  }
  RestoreTitle();
  return true;
}

// One part of the open input: its name or signature, its output path, then
// its body.
void DecodeNextPart();

}  // namespace

bool TakeDecodeInput(const char* path) {
  StartDecodeJob();
  if (CopyWhole(appState.currentFile, path, kPathSize)) return true;
  appState.currentFile[0] = 0;
  ShowDecodeMessage(IDS_CANT_OPEN_INPUT, path);
  appState.inputDone = 1;
  return false;
}

void StartDecodePart() {
  if (appState.inputOpen == 0) {
    std::int64_t length = platform::FileLength(appState.currentFile);
    Stream* in = length >= 0 ? platform::StreamOpen(appState.currentFile, "rb") : nullptr;
    if (in == nullptr) {
      ShowDecodeMessage(IDS_CANT_OPEN_INPUT, appState.currentFile);
      appState.inputDone = 1;
      return;
    }
    if (decodeJob.folder.running == 0)  // a folder job's bar runs over all its mails
      appState.bytesPerStep = static_cast<std::uint32_t>(static_cast<std::uint64_t>(length) / kBarDivisor);
    appState.decodeIn = in;
    appState.inputOpen = 1;
    appState.jobBusy = 1;
    StartDecodeInput();
    // An input whose first line is a "From " line is an mbox, whatever its
    // name: only there does such a line separate mails.
    std::size_t have = platform::StreamLookAhead(in, 5);
    decodeJob.mbox = have >= 5 && std::memcmp(platform::StreamReadable(in).data(), "From ", 5) == 0 ? 1 : 0;
    // One that does not fit is not compared; `currentFile` still is.
    if (!CopyWhole(appState.decodeInPath, platform::JoinPath("", appState.currentFile).c_str(), kPathSize))
      appState.decodeInPath[0] = 0;
  }
  DecodeNextPart();
}

namespace {

void DecodeNextPart() {
  decodeJob.linesScanned = 0;
  decodeJob.detectedType = 0;
  Stream* in = appState.decodeIn;
  PathParts input;
  SplitPath(appState.currentFile, &input);
  bool fromSetting = false;
  std::string outputPath = OutputDirectory(input, &fromSetting);
  std::int64_t partStart = platform::StreamTell(in);

  // The probe: the part's first line shows that the input goes on. It is
  // searched too: a file may begin with the Content-Type line that names it.
  char line[kLineSize];
  bool more = ReadLine(line, in);
  if (platform::StreamFailed(in)) return ReadFailed();
  if (!more) return EndWithoutPart();
  platform::StreamSeek(in, partStart);

  std::string name, extension;
  PartFound found = SearchPart(&name, &extension);
  if (platform::StreamFailed(in)) return ReadFailed();
  if (found == kNoPart) return EndWithoutPart();
  bool longNames = appState.longNames != 0;
  // A bare name goes to the current directory.
  std::string namedDir = fromSetting ? outputPath : "";
  if (found == kNamedPart) outputPath = NamedOutputPath(namedDir, name);
  else outputPath = UnusedOutputPath(outputPath, input.name, extension, longNames ? kLongName : kShortKept);

  if (!IsWindow(appState.hMainWnd)) return PassOverPart(outputPath);
  if (decodeJob.partTnef && WriteTnefPart(outputPath, namedDir, input, platform::StreamTell(in))) return;
  if (!Asked(outputPath)) return;
  WriteBody(outputPath, input);
}

}  // namespace
