// The encode job: one file in, one MIME text out, beside it or in the
// encoding output directory.
#include <string>

#include "encoder/encode_parts.h"
#include "encoder/encoder.h"
#include "core/bar.h"
#include "core/helpers.h"
#include "core/mail_files.h"

namespace {

// The encoder's messages are its own fixed texts, not the string table's.
void ShowEncodeMessage(const char* text, const std::string& caption) {
  MessageBox(nullptr, text, caption.c_str(), MB_OKCANCEL);
}

// The output directory and name: beside the input while `eoutputdir` is
// empty (the current directory for a file in a Maildir, where a mail server
// would take the output for a message), in that directory otherwise. An
// empty text counts as empty even before the flags were computed: it would
// otherwise put the output at the root of the file system.
std::string DefaultOutputPath(const PathParts& input) {
  std::string path;
  if (appState.encOutputDirEmpty || appState.encOutputDir[0] == 0) {
    path = std::string(input.drive) + input.dir;
    if (IsMailStoreDirectory(path)) path.clear();
  } else {
    path = WithTrailingSeparator(appState.encOutputDir);
  }
  return path + input.name + ".B64";
}

// Every way out of a job: the streams closed or dropped, the bar emptied
// unless the job finished, and a new job free to start.
bool EndJob(bool written) {
  appState.encodeIn = nullptr;
  appState.encodeOut = nullptr;
  if (!written) appState.progressSteps = 0;
  appState.jobBusy = 0;
  return written;
}

bool GiveUp(const char* text, const std::string& caption) {
  if (appState.encodeIn != nullptr) platform::StreamClose(appState.encodeIn);
  ShowEncodeMessage(text, caption);
  return EndJob(false);
}

// Puts the encoded file in place. One that replaces nothing and finds its
// name taken goes under the next free numbered name instead ("NAME (2).B64",
// "NAME (3).B64", ...), which `outputPath` then holds.
bool PutInPlace(std::string& outputPath) {
  const std::string proposed = outputPath;
  platform::OutputRefusal refusal;
  for (std::uint64_t n = 2;; ++n) {
    if (platform::StreamCloseOutput(appState.encodeOut, &refusal)) return true;
    if (refusal != platform::OutputRefusal::kNameTaken) return false;
    outputPath = NumberedOutputPath(proposed, n);
    if (outputPath.size() >= kPathSize || !platform::StreamRetargetOutput(appState.encodeOut, outputPath.c_str())) {
      platform::StreamDiscard(appState.encodeOut);
      return false;
    }
  }
}

// Closes both streams once the body is written. The encoded file takes its
// name only when every byte was read and written; otherwise it is dropped,
// the title restored, and the user told which file failed.
bool FinishOutput(const std::string& inputPath, std::string& outputPath) {
  bool readOk = platform::StreamClose(appState.encodeIn);
  bool writeOk = false;
  if (readOk) writeOk = PutInPlace(outputPath);
  else platform::StreamDiscard(appState.encodeOut);
  if (!readOk || !writeOk) appState.progressSteps = 0;  // the repaint below shows no finished bar
  RestoreTitle();
  if (!readOk) ShowEncodeMessage("Can't Read Input File", inputPath);
  else if (!writeOk) ShowEncodeMessage("Can't Write Output File", outputPath);
  return EndJob(readOk && writeOk);
}

}  // namespace

bool EncodeFile(const char* path) {
  appState.progressSteps = 0;
  appState.jobBusy = 1;
  std::string inputPath = path;
  // Paths are held whole: one cut short would name another file.
  if (inputPath.size() >= kPathSize) return GiveUp("Can't Open Input File", inputPath);
  std::int64_t inputSize = platform::FileLength(path);
  appState.encodeIn = platform::StreamOpen(path, "rb");
  if (appState.encodeIn == nullptr) return GiveUp("Can't Open Input File", inputPath);

  PathParts input;
  SplitPath(path, &input);
  std::string fileName = std::string(input.name) + input.ext;
  std::string outputPath = DefaultOutputPath(input);
  // Only the dialog's start: the flag and the settings file stay as they are.
  if (appState.encOutputDir[0] == 0) CopyWhole(appState.encOutputDir, platform::CurrentDirectory().c_str(), kPathSize);

  if (!AskEncodeOutput(input.name, outputPath)) {
    platform::StreamClose(appState.encodeIn);
    return EndJob(false);
  }
  // Opening the output would not harm the input (it is written beside it and
  // renamed), but the rename would put the encoded text in its place. The
  // input is known by its file's identity, which the dialog's change of the
  // current directory does not touch. A run that keeps existing files
  // replaces nothing, the input included: a taken name is numbered.
  bool namesInput = false;
  platform::TakenPolicy taken =
      appState.keepExisting != 0 ? platform::TakenPolicy::kKeep : platform::TakenPolicy::kReplace;
  appState.encodeOut = outputPath.size() < kPathSize
                            ? platform::StreamOpenOutput(outputPath.c_str(), "w", appState.encodeIn, &namesInput, taken)
                            : nullptr;
  if (namesInput) return GiveUp("Can't Overwrite Input File", outputPath);
  if (appState.encodeOut == nullptr) return GiveUp("Can't Open Output File", outputPath);

  appState.stepCounter = 0;
  appState.inputDone = 0;
  std::int64_t perStep = inputSize < 0 ? 0 : inputSize / kBarDivisor;
  appState.bytesPerStep = perStep > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(perStep);
  SetJobTitle("encoding ", fileName.c_str());

  platform::StreamPuts(appState.encodeOut, MimeHeaderLines(fileName.c_str(), input.ext).c_str());
  EncodeBase64Body();
  return FinishOutput(inputPath, outputPath);
}
