// A container part (Outlook's winmail.dat, a TNEF stream; an Outlook .msg;
// an AppleSingle file; an S/MIME blob): its body decoded into memory by the
// part's transfer decoder, and the files inside it written as parts of
// their own.
#include <vector>

#include "decoder/transfer/applesingle.h"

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

// How the container's files were read out.
enum class Unpacked { kFiles, kNoFiles, kUnreadable, kNoLibrary };

// A .msg file spilled beyond memory is read back for the compound-file
// library, which reads from memory, up to this size; a bigger one is
// written as it is.
constexpr std::uint64_t kMsgReadBackLimit = std::uint64_t{1} << 30;

// The spilled bytes of `decoded` back into `bytes`, from the scratch file's
// start; false when they are too many, the read fails, or a listing kept
// none.
bool ReadBack(Sink& decoded, std::string& bytes) {
  if (decoded.out == nullptr || decoded.count > kMsgReadBackLimit) return false;
  bytes.clear();
  bytes.reserve(static_cast<std::size_t>(decoded.count));
  for (;;) {
    std::size_t have = platform::StreamLookAhead(decoded.out, 1);
    if (have == 0) break;
    bytes.append(reinterpret_cast<const char*>(platform::StreamReadable(decoded.out).data()), have);
    platform::StreamSkip(decoded.out, have);
  }
  if (platform::StreamFailed(decoded.out) || bytes.size() != decoded.count) return false;
  // The bytes are all in memory: the part as it is is written from them.
  platform::StreamDiscard(decoded.out);
  decoded.out = nullptr;
  decoded.spilled = false;
  return true;
}

Unpacked Unpack(Container kind, Sink& decoded, std::string& bytes, std::vector<TnefFile>& files) {
  if (kind == Container::kMsg) {
    if (decoded.spilled && !ReadBack(decoded, bytes)) return Unpacked::kUnreadable;
    switch (MsgAttachments(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), files)) {
      case MsgResult::kFiles:
        return Unpacked::kFiles;
      case MsgResult::kNoFiles:
        return Unpacked::kNoFiles;
      case MsgResult::kUnreadable:
        return Unpacked::kUnreadable;
      case MsgResult::kNoLibrary:
        return Unpacked::kNoLibrary;
    }
  }
  if (decoded.spilled) return Unpacked::kUnreadable;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  TnefResult read = kind == Container::kAppleSingle ? AppleSingleFiles(data, bytes.size(), files)
                                                    : TnefAttachments(data, bytes.size(), files);
  switch (read) {
    case TnefResult::kFiles:
      return Unpacked::kFiles;
    case TnefResult::kNoFiles:
      return Unpacked::kNoFiles;
    case TnefResult::kUnreadable:
      break;
  }
  return Unpacked::kUnreadable;
}

// The files a TNEF stream, a .msg or an AppleSingle file holds, or the part
// as it is. False when the input is given up; `*noFiles` set, with nothing
// written, for a message that holds only its text.
bool WriteUnpacked(DecodeStep& step, const PartPlaces& places, Container kind, Sink& decoded, std::string& bytes,
                   bool* noFiles) {
  std::vector<TnefFile> files;
  // A listing keeps no bytes beyond memory: a .msg that went beyond it is
  // listed as it is.
  Unpacked read = Unpack(kind, decoded, bytes, files);
  // A message without attachments has only its text, which is not written.
  if (read == Unpacked::kNoFiles && kind == Container::kMsg) {
    *noFiles = true;
    return true;
  }
  OutputName asItIs = places.output;
  bool written = read == Unpacked::kFiles ? WriteFiles(step, places, files, kind == Container::kAppleSingle)
                                          : WriteContainerAsItIs(step, asItIs, decoded, bytes);
  if (!written) return false;
  // A stream without files is a winmail.dat as it should be; a container
  // whose files could not be read out is said.
  if (read == Unpacked::kUnreadable) RecordWarning(IDS_NOT_UNPACKED, asItIs.path.c_str());
  if (read == Unpacked::kNoLibrary) RecordWarning(IDS_NO_MSG_LIBRARY, asItIs.path.c_str());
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
  const Container kind = DecoderFor(decodeInput.part).container;
  bool noFiles = false;
  bool written = signedMail ? WriteSignedMail(step, places, decoded, bytes)
                            : WriteUnpacked(step, places, kind, decoded, bytes, &noFiles);
  if (decoded.out != nullptr) platform::StreamDiscard(decoded.out);
  if (!written) return;
  if (noFiles) {
    RestoreTitle();
    if (decodeInput.reader.end == BodyEnd::kInputEnd) EndWithoutPart(step);
    return;
  }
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
