// The encode job: one file in, one MIME text out, beside it or in the
// encoding output directory.
#include <algorithm>
#include <string>

#include "encoder/encode_parts.h"
#include "encoder/encoder.h"
#include "core/bar.h"
#include "core/helpers.h"
#include "core/mail_files.h"

namespace {

// The encoder's messages are its own fixed texts, not the string table's;
// one that tells of a failed system call is given the system's reason.
void ShowEncodeMessage(const char* text, const std::string& caption, int reason = 0) {
  platform::SetMessageReason(reason);
  MessageBox(nullptr, text, caption.c_str(), MB_OKCANCEL);
}

// The output directory and name: in the run's output directory (-d) when
// one is given; else beside the input while `eoutputdir` is
// empty (the current directory for a file in a Maildir, where a mail server
// would take the output for a message, and for one named through /dev or
// /proc, such as /dev/stdin), in that directory otherwise. An
// empty text counts as empty even before the flags were computed: it would
// otherwise put the output at the root of the file system.
std::string DefaultOutputPath(const PathParts& input) {
  std::string path;
  if (appState.runOutputDir[0] != 0) {
    path = WithTrailingSeparator(appState.runOutputDir);
  } else if (appState.encOutputDirEmpty || appState.encOutputDir[0] == 0) {
    path = std::string(input.drive) + input.dir;
    if (IsMailStoreDirectory(path) || platform::IsSystemDirectory(path)) path.clear();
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

bool GiveUp(const char* text, const std::string& caption, int reason = 0) {
  if (appState.encodeIn != nullptr) platform::StreamClose(appState.encodeIn);
  ShowEncodeMessage(text, caption, reason);
  return EndJob(false);
}

// Puts the encoded file in place. One that replaces nothing and finds its
// name taken goes under the next free numbered name instead ("NAME (2).B64",
// "NAME (3).B64", ...), which `outputPath` then holds.
bool PutInPlace(std::string& outputPath, int* error) {
  const std::string proposed = outputPath;
  platform::OutputRefusal refusal;
  for (std::uint64_t n = 2;; ++n) {
    if (platform::StreamCloseOutput(appState.encodeOut, &refusal, error)) return true;
    if (refusal != platform::OutputRefusal::kNameTaken) return false;
    outputPath = NumberedOutputPath(proposed, n);
    if (outputPath.size() >= kPathSize || !platform::StreamRetargetOutput(appState.encodeOut, outputPath.c_str())) {
      platform::StreamDiscard(appState.encodeOut);
      *error = 0;
      return false;
    }
  }
}

// Closes both streams once the body is written. The encoded file takes its
// name only when every byte was read and written; otherwise it is dropped,
// the title restored, and the user told which file failed.
bool FinishOutput(const std::string& inputPath, std::string& outputPath) {
  int readError = 0, writeError = 0;
  bool readOk = platform::StreamClose(appState.encodeIn, &readError);
  bool writeOk = false;
  if (readOk) writeOk = PutInPlace(outputPath, &writeError);
  else platform::StreamDiscard(appState.encodeOut);
  if (!readOk || !writeOk) appState.progressSteps = 0;  // the repaint below shows no finished bar
  RestoreTitle();
  if (!readOk) ShowEncodeMessage("Can't Read Input File", inputPath, readError);
  else if (!writeOk) ShowEncodeMessage("Can't Write Output File", outputPath, writeError);
  return EndJob(readOk && writeOk);
}

// A listing: the file the job would write, under its proposed name, once
// the input opened; nothing asked and nothing written. Its size follows
// from the input's length, as the bar's does.
bool ListOutput(const char* path, std::int64_t inputSize, const PathParts& input, PartRecord* told) {
  platform::StreamClose(appState.encodeIn);
  appState.encodeIn = nullptr;
  std::string fileName = std::string(input.name) + input.ext;
  std::uint64_t size = static_cast<std::uint64_t>(std::max<std::int64_t>(inputSize, 0));
  if (told != nullptr)
    *told = EncodedRecord(path, std::string(input.name) + ".B64", EncodedFileSize(fileName.c_str(), input.ext, size));
  return EndJob(true);
}

}  // namespace

bool EncodeFile(const char* path, PartRecord* told) {
  appState.progressSteps = 0;
  appState.jobBusy = 1;
  std::string inputPath = path;
  // Paths are held whole: one cut short would name another file.
  if (inputPath.size() >= kPathSize) return GiveUp("Can't Open Input File", inputPath);
  int error = 0;
  appState.encodeIn = platform::StreamOpen(path, "rb", &error);
  if (appState.encodeIn == nullptr) return GiveUp("Can't Open Input File", inputPath, error);
  std::int64_t inputSize = platform::StreamLengthAtOpen(appState.encodeIn);

  PathParts input;
  SplitPath(path, &input);
  if (ListsOnly()) return ListOutput(path, inputSize, input, told);
  std::string fileName = std::string(input.name) + input.ext;
  std::string outputPath = DefaultOutputPath(input);
  // Only the dialog's start: the flag and the settings file stay as they are.
  if (appState.encOutputDir[0] == 0) CopyWhole(appState.encOutputDir, platform::CurrentDirectory().c_str(), kPathSize);

  // A run at the console asks only when told to, and takes the default.
  bool asks = appState.consoleRun == 0 || appState.askParts != 0;
  if (asks && !AskEncodeOutput(input.name, outputPath)) {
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
  appState.encodeOut =
      outputPath.size() < kPathSize
          ? platform::StreamOpenOutput(outputPath.c_str(), "w", appState.encodeIn, &namesInput, taken, &error)
          : nullptr;
  if (namesInput) return GiveUp("Can't Overwrite Input File", outputPath);
  if (appState.encodeOut == nullptr) return GiveUp("Can't Open Output File", outputPath, error);

  appState.stepCounter = 0;
  appState.inputDone = 0;
  std::int64_t perStep = inputSize < 0 ? 0 : inputSize / kBarDivisor;
  appState.bytesPerStep = perStep > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(perStep);
  SetJobTitle("encoding ", fileName.c_str());

  platform::StreamPuts(appState.encodeOut, MimeHeaderLines(fileName.c_str(), input.ext).c_str());
  EncodeBase64Body();
  std::uint64_t written = static_cast<std::uint64_t>(platform::StreamTell(appState.encodeOut));
  if (!FinishOutput(inputPath, outputPath)) return false;
  if (told != nullptr) {
    *told = EncodedRecord(path, outputPath, written);
    told->path = platform::JoinPath("", outputPath);
  }
  return true;
}
