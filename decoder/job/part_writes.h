// The writing of one found part, shared by the job's files: its output path,
// the Save As question, the decoder run on its body, and its output opened,
// put in place or dropped.
#pragma once

#include <string>

#include "decoder/job/decode_job.h"
#include "decoder/transfer/transfer.h"

// The output path of a part named `name` in `dir` ("" for the current
// directory); numbered when taken in this job.
std::string NamedOutputPath(const std::string& dir, const std::string& name);
// With Auto Decode off, the Save As dialog for `outputPath`, except in a
// listing. False when the input is given up (cancelled) or nothing is to be
// written now.
bool Asked(DecodeStep& step, std::string& outputPath);
// The found part's body through its decoder (DecoderFor) into `sink`; the
// body's end noted (`partEnded` once a body ended before the input did).
BodyOutcome DecodeFoundBody(Sink& sink);
// The input's read failed: given up.
void ReadFailed(DecodeStep& step);
// The input's end was met: the input is finished.
void FinishAtInputEnd(DecodeStep& step);

// Decodes the part's body into `outputPath` (in a listing, into a count of
// its bytes) and ends the step as the body ended; the title names
// `inputName` while it is written.
void WriteBody(DecodeStep& step, const std::string& outputPath, const std::string& inputName);
// `bytes`, or the rest of the scratch stream `from`, under `path` (a file
// of the container that goes under `containerPath`, "" for none); false
// when the input is given up. A listing writes no bytes: WriteBytes then
// only records them (RecordFile), and WriteCopy, whose scratch stream a
// listing never makes, is not called.
bool WriteBytes(DecodeStep& step, const std::string& path, const std::string& bytes,
                const std::string& containerPath);
bool WriteCopy(DecodeStep& step, const std::string& path, Stream* from);
// A file of `size` bytes stands under `path` (in a listing, would): the
// path taken in the job's names, so that a later part is numbered, and the
// file's record made (RecordPartFile).
void RecordFile(const std::string& path, std::uint64_t size, const std::string& containerPath);
// Where a found part goes: its output path, the directory of a named part
// and of a nameless one (named after the input's `inputBase`), and the
// input's name for the title.
struct PartPlaces {
  std::string outputPath;
  std::string namedDir;
  std::string namelessDir;
  std::string inputBase;
  std::string inputName;
};
// The output path of a nameless file of the part, numbered after the input.
std::string NamelessOutputPath(const PartPlaces& places, const std::string& extension);

// A container part (a TNEF stream): each file inside it through the same
// naming, Save As and safe write as any part (a nameless one named after
// the input); the part itself under its output path when it holds none, or
// when its files cannot be read out, which is said on standard error.
void WriteContainer(DecodeStep& step, const PartPlaces& places);
