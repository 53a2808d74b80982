// The record of each file the job writes, or in a listing would write, for
// the run's list mode: what the found part declared, or what the job took
// it to be.
#include "decoder/job/decode_job.h"

namespace {

// The file name at the end of a path.
std::string FileNameOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The declared media type. A header block without Content-Type declares
// text/plain, as the search takes it; a file found in a text's lines (a
// uuencode or yEnc block, a line with a signature) declares none and is
// written as bytes.
std::string TypeOf(const FoundPart& part) {
  if (!part.type.empty()) return part.type;
  return part.fromBlock && part.form == BodyForm::kEncoded ? "text/plain" : "application/octet-stream";
}

// The transfer encoding as declared, or as the body's look decided it; a
// block in a text is in its own format's.
std::string EncodingOf(const FoundPart& part) {
  if (part.form == BodyForm::kUuBlock) return "uuencode";
  if (part.form == BodyForm::kYencBlock) return "yenc";
  return part.encoding;
}

}  // namespace

void RecordPartFile(const std::string& path, std::uint64_t size, const std::string& containerPath) {
  if (appState.listMode == kListNone) return;
  PartRecord record;
  record.input = appState.currentFile;
  record.part = ++decodeInput.filesRecorded;
  record.name = FileNameOf(path);
  record.size = size;
  if (containerPath.empty()) {
    record.type = TypeOf(decodeInput.part);
    record.encoding = EncodingOf(decodeInput.part);
  } else {
    // A container's file comes with no media type of its own, and stands in
    // it as its bytes.
    record.type = "application/octet-stream";
    record.encoding = "binary";
    record.container = FileNameOf(containerPath);
  }
  if (!ListsOnly()) {
    // Spelt as the list of written paths spells it.
    std::string absolute = platform::JoinPath("", path);
    std::size_t slash = absolute.rfind('/');
    record.path = platform::ShownDirectory(absolute.substr(0, slash + 1)) + absolute.substr(slash + 1);
  }
  decodeJob.records.push_back(std::move(record));
}

std::vector<PartRecord> TakePartRecords() {
  std::vector<PartRecord> taken;
  taken.swap(decodeJob.records);
  return taken;
}
