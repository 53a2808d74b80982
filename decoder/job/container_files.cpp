// A container part (Outlook's winmail.dat, a TNEF stream; an AppleSingle
// file): its body decoded into memory by the part's transfer decoder, and
// the files inside it written as parts of their own.
#include <vector>

#include "decoder/transfer/applesingle.h"

#include "core/helpers.h"
#include "decoder/job/outcomes.h"
#include "decoder/job/part_writes.h"
#include "resources/resource_ids.h"

namespace {

// The part as it is: the decoded bytes in memory, or in the scratch file a
// stream too big for memory went on in; a listing, which keeps no bytes
// beyond memory, has their count; `output.path` then names the file written.
bool WriteAsItIs(DecodeStep& step, OutputName& output, const Sink& decoded, const std::string& bytes) {
  if (!Asked(step, output)) return false;
  if (decoded.failed) {
    // The bytes beyond memory had nowhere to go.
    GiveUpInput(step, IDS_CANT_WRITE_OUTPUT, output.path.c_str(), decoded.error);
    return false;
  }
  if (ListsOnly()) {
    RecordFile(output.path, decoded.count, "");
    return true;
  }
  return decoded.spilled ? WriteCopy(step, output, decoded.out) : WriteBytes(step, output, bytes, "");
}

// The files read out of the container. One without a name of its own goes
// under the part's name when it is the part's one file (an AppleSingle
// file's data fork), else is named after the input.
bool WriteFiles(DecodeStep& step, const PartPlaces& places, const std::vector<TnefFile>& files, bool oneFile) {
  for (const TnefFile& file : files) {
    std::string name = FileNameFrom(file.name);
    OutputName output = !name.empty() ? NamedOutput(places.namedDir, name)
                        : oneFile     ? places.output
                                      : NamelessOutput(places.namelessDir, places.inputBase, ".bin");
    if (!file.whole) {
      // Its bytes are not all in the stream: nothing of it is written.
      RecordOutcome(IDS_CANT_WRITE_OUTPUT, output.path.c_str());
      continue;
    }
    if (!Asked(step, output) || !WriteBytes(step, output, file.data, places.output.path)) return false;
  }
  return true;
}

}  // namespace

void WriteContainer(DecodeStep& step, const PartPlaces& places) {
  SetJobTitle("decoding ", places.inputName.c_str());
  std::string bytes;
  Sink decoded = MemorySink(&bytes, kContainerMemoryLimit, !ListsOnly());
  DecodeFoundBody(decoded);
  FinishMemorySink(decoded);
  if (ReaderFailed(decodeInput.reader)) {
    if (decoded.out != nullptr) platform::StreamDiscard(decoded.out);
    RestoreTitle();
    return ReadFailed(step);
  }
  std::vector<TnefFile> files;
  const bool appleSingle = DecoderFor(decodeInput.part).container == Container::kAppleSingle;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  TnefResult read = decoded.spilled ? TnefResult::kUnreadable
                    : appleSingle   ? AppleSingleFiles(data, bytes.size(), files)
                                    : TnefAttachments(data, bytes.size(), files);
  OutputName asItIs = places.output;
  bool written = read == TnefResult::kFiles ? WriteFiles(step, places, files, appleSingle)
                                            : WriteAsItIs(step, asItIs, decoded, bytes);
  if (decoded.out != nullptr) platform::StreamDiscard(decoded.out);
  if (!written) return;
  // A stream without files is a winmail.dat as it should be; one whose
  // files could not be read out is said.
  if (read != TnefResult::kFiles && read != TnefResult::kNoFiles) RecordWarning(IDS_NOT_UNPACKED, asItIs.path.c_str());
  step.partWritten = true;
  step.titleToRestore = true;
  FinishAtInputEnd(step);
}
