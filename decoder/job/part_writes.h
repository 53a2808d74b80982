// The writing of one found part, shared by the job's files: its output path,
// the Save As question, the decoder run on its body, and its output opened,
// put in place or dropped.
#pragma once

#include <string>

#include "decoder/job/decode_job.h"
#include "decoder/transfer/transfer.h"

// An output's path and what the job's numbering made it of. In a job that
// keeps existing files (appState.keepExisting) a name found taken as the
// output is put in place is numbered on by the same rule, and `path` then
// names the file written.
struct OutputName {
  std::string path;
  std::string dir;
  std::string base;
  std::string ext;
  NameStyle style = kLongName;
  // Chosen in the Save As dialog, which asked about the file at that name
  // and was told to replace it.
  bool replaceAnswered = false;
};

// `dir` + `base` + `ext`, numbered when taken in this job.
OutputName NumberedOutput(const std::string& dir, const std::string& base, const std::string& ext, NameStyle style);
// The output of a part named `name` in `dir` ("" for the current directory).
OutputName NamedOutput(const std::string& dir, const std::string& name);
// The output of a nameless part in `dir`, named after the input's `inputBase`.
OutputName NamelessOutput(const std::string& dir, const std::string& inputBase, const std::string& extension);
// With Auto Decode off, the Save As dialog for `output`, except in a
// listing. False when the input is given up (cancelled) or nothing is to be
// written now.
bool Asked(DecodeStep& step, OutputName& output);
// The found part's body through its decoder (DecoderFor) into `sink`; the
// body's end noted (`partEnded` once a body ended before the input did).
BodyOutcome DecodeFoundBody(Sink& sink);
// The input's read failed: given up.
void ReadFailed(DecodeStep& step);
// The input's end was met: the input is finished.
void FinishAtInputEnd(DecodeStep& step);

// Decodes the part's body into `output` (in a listing, into a count of its
// bytes) and ends the step as the body ended; the title names `inputName`
// while it is written.
void WriteBody(DecodeStep& step, OutputName output, const std::string& inputName);
// `bytes`, or the rest of the scratch stream `from`, under `output` (a file
// of the container that goes under `containerPath`, "" for none); false
// when the input is given up; `output.path` then names the file written. A
// listing writes no bytes: WriteBytes then only records them (RecordFile),
// and WriteCopy, whose scratch stream a listing never makes, is not called.
bool WriteBytes(DecodeStep& step, OutputName& output, const std::string& bytes, const std::string& containerPath);
bool WriteCopy(DecodeStep& step, OutputName& output, Stream* from);
// A file of `size` bytes stands under `path` (in a listing, would): the
// path taken in the job's names, so that a later part is numbered, and the
// file's record made (RecordPartFile).
void RecordFile(const std::string& path, std::uint64_t size, const std::string& containerPath);
// Where a found part goes: its output, the directory of a named part and of
// a nameless one (named after the input's `inputBase`), and the input's name
// for the title.
struct PartPlaces {
  OutputName output;
  std::string namedDir;
  std::string namelessDir;
  std::string inputBase;
  std::string inputName;
};

// A container part (a TNEF stream): each file inside it through the same
// naming, Save As and safe write as any part (a nameless one named after
// the input); the part itself under its output path when it holds none, or
// when its files cannot be read out, which is said on standard error.
void WriteContainer(DecodeStep& step, const PartPlaces& places);
// A fragment of a split message (fragments.cpp): its body kept in the job's
// store, passed over when beyond the limits, a duplicate (the first of a
// number is kept) or of an id already joined. The fragment that completes
// its id has the joined message decoded (DecodeNestedInput) in this step;
// before that nothing is written for the id.
void KeepFragment(DecodeStep& step);
// The joined message `joined` (a scratch stream) decoded as a mail inside
// the input being read: its parts found by the same reader and search and
// written as the input's own, numbered on in its records; the stream closed
// after. A step that gives it up gives up the input too.
void DecodeNestedInput(DecodeStep& step, Stream* joined);

// One part of the open input (`decodeInput`): its name or signature, its
// output path, then its body, or the files of the container it is.
void DecodeNextPart(DecodeStep& step);
// The part as it is under `output`: the decoded bytes in memory, or in the
// scratch file a body too big for memory went on in (`decoded.out`); a
// listing, which keeps no bytes beyond memory, records their count. False
// when the input is given up; `output.path` then names the file written.
bool WriteContainerAsItIs(DecodeStep& step, OutputName& output, const Sink& decoded, const std::string& bytes);
// An S/MIME blob (smime.p7m) decoded into `decoded` (`bytes`, or its
// scratch file): the mail its signed-data carries decoded as a nested input
// (DecodeNestedMail); anything else written as it is, said on standard error
// unless it is a blob of certificates or a detached signature.
// `step.partWritten` tells whether a file came of it. False when the input
// is given up.
bool WriteSignedMail(DecodeStep& step, const PartPlaces& places, Sink& decoded, std::string& bytes);
// `content`, read from its start, decoded as a mail inside the open input:
// its parts written as the input's own (the same names, numbering, records
// and Save As), one nesting deeper; it is closed after. `step.partWritten`
// is set when a file of it was. False when the input is given up, as a part
// of its own would give it up.
bool DecodeNestedMail(DecodeStep& step, Stream* content);
