// A container part (Outlook's winmail.dat, a TNEF stream; an S/MIME blob):
// its body decoded into memory by the part's transfer decoder, and the
// files inside it written as parts of their own.
#include <vector>

#include "core/helpers.h"
#include "decoder/job/outcomes.h"
#include "decoder/job/part_writes.h"
#include "resources/resource_ids.h"

bool WriteContainerAsItIs(DecodeStep& step, OutputName& output, const Sink& decoded, const std::string& bytes) {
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

namespace {

bool WriteFiles(DecodeStep& step, const PartPlaces& places, const std::vector<TnefFile>& files) {
  for (const TnefFile& file : files) {
    std::string name = FileNameFrom(file.name);
    OutputName output = name.empty() ? NamelessOutput(places.namelessDir, places.inputBase, ".bin")
                                     : NamedOutput(places.namedDir, name);
    if (!file.whole) {
      // Its bytes are not all in the stream: nothing of it is written.
      RecordOutcome(IDS_CANT_WRITE_OUTPUT, output.path.c_str());
      continue;
    }
    if (!Asked(step, output) || !WriteBytes(step, output, file.data, places.output.path)) return false;
  }
  return true;
}

// A TNEF stream's files, or the stream as it is.
bool WriteTnef(DecodeStep& step, const PartPlaces& places, const Sink& decoded, const std::string& bytes) {
  std::vector<TnefFile> files;
  TnefResult read = decoded.spilled ? TnefResult::kUnreadable
                                    : TnefAttachments(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                      bytes.size(), files);
  OutputName asItIs = places.output;
  bool written = read == TnefResult::kFiles ? WriteFiles(step, places, files)
                                            : WriteContainerAsItIs(step, asItIs, decoded, bytes);
  if (!written) return false;
  // A stream without files is a winmail.dat as it should be; one whose
  // files could not be read out is said.
  if (read != TnefResult::kFiles && read != TnefResult::kNoFiles) RecordWarning(IDS_NOT_UNPACKED, asItIs.path.c_str());
  return true;
}

}  // namespace

void WriteContainer(DecodeStep& step, const PartPlaces& places) {
  SetJobTitle("decoding ", places.inputName.c_str());
  const bool signedMail = DecoderFor(decodeInput.part).container == Container::kSignedMail;
  std::string bytes;
  // A listing keeps a signed mail's blob in memory up to the size a run
  // reads back for the library: no scratch file is made for it.
  Sink decoded = ListsOnly() ? MemorySink(&bytes, signedMail ? kSignedMailLimit : kContainerMemoryLimit, false)
                             : MemorySink(&bytes, kContainerMemoryLimit);
  const WORD partEndedBefore = appState.partEnded;
  DecodeFoundBody(decoded);
  FinishMemorySink(decoded);
  if (ReaderFailed(decodeInput.reader)) {
    if (decoded.out != nullptr) platform::StreamDiscard(decoded.out);
    RestoreTitle();
    return ReadFailed(step);
  }
  bool written = signedMail ? WriteSignedMail(step, places, decoded, bytes) : WriteTnef(step, places, decoded, bytes);
  if (decoded.out != nullptr) platform::StreamDiscard(decoded.out);
  if (!written) return;
  step.titleToRestore = true;
  if (!signedMail) step.partWritten = true;
  if (!step.partWritten) {
    // A signed mail of nothing but text is no part decoded: its input ends
    // as a mail of nothing but text does.
    appState.partEnded = partEndedBefore;
    if (decodeInput.reader.end == BodyEnd::kInputEnd) return EndWithoutPart(step);
  }
  FinishAtInputEnd(step);
}
