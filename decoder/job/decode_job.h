// The decode job: inputs in, one file for each part found. Its state is kept
// in three records by lifetime (one input, one job, one folder job), and
// what it has to tell the user is recorded as outcomes for the job's runner
// (the shell) to show, count or act on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/appstate.h"
#include "core/part_record.h"
#include "decoder/job/fragment_store.h"
#include "decoder/mime/mime.h"
#include "decoder/names/media_types.h"
#include "decoder/names/names.h"

// ---- The records ----

// One input, from its open to its end: where its reader is and what the
// search has found (StartDecodeInput).
struct InputRecord {
  BodyReader reader;
  PartSearch search;
  FoundPart part;
  // Its file lies in a Maildir's cur/, new/ or tmp/: learnt at its open,
  // as finding it may read the mount table, which is not done per part.
  bool inMaildir = false;
  // The files of it recorded for the run's list mode so far: the last
  // one's number.
  std::uint32_t filesRecorded = 0;
  // It has no directory its outputs may go beside: standard input, a FIFO
  // or device read from a copy, or a file named through /dev or /proc
  // (/dev/stdin). Its outputs go where a bare name's go.
  bool noDirectory = false;
  // How deep a mail inside another input this input is (0: the input
  // itself; a signed mail's content or a split message's joined whole). A nested input's end and its giving up are its
  // container's to act on (DecodeNestedMail): they close nothing.
  std::uint32_t depth = 0;
};

// A message for the user: string-table entry `id`, captioned with the path
// concerned.
struct Outcome {
  unsigned id;
  std::string caption;
  // Said on standard error, not shown: the job went on, and the run's exit
  // status is 1.
  bool warning = false;
  // The system's reason (an errno value) when a failed system call is what
  // the message tells of; 0 for a message of the job's own.
  int reason = 0;
};

// One job: one input, or every mail of a folder (StartDecodeJob). The
// names written are unique across it; the media-types table is loaded at
// most once in it.
struct JobRecord {
  WrittenNames written;
  MediaTypes mediaTypes;
  // What the job has to tell, in order, until its runner takes it
  // (TakeOutcomes).
  std::vector<Outcome> outcomes;
  // The files written, or in a listing those that would be, for the run's
  // list mode, in order, until its runner takes them (TakePartRecords).
  std::vector<PartRecord> records;
  // The input being taken was named as one (MarkInputNamed): only then is a
  // FIFO or a character device at its path read. One dropped, chosen or
  // listed in a folder is opened only if it is a regular file, as anything
  // else could keep the job waiting for a writer or reading without end.
  bool inputNamed = false;
  // The fragments of split messages met in the job (fragments.cpp).
  FragmentStore fragments;
};

// A folder job's own state, from its start to its end: its inputs and those
// that could not be read. Every output with no output directory set goes to
// the current directory while it runs.
struct FolderJob {
  bool running = false;
  bool stopped = false;  // a message was shown: no further input is taken
  std::uint32_t inputs = 0;
  std::uint32_t inputsUnread = 0;
  std::uint32_t encoded = 0;  // inputs encoded, not decoded, in a run of several
  std::string firstUnread;
};

extern InputRecord decodeInput;
extern JobRecord decodeJob;
extern FolderJob folderJob;

// A job starts: no path is taken yet, no name numbered, nothing recorded.
void StartDecodeJob();
// A job ends (its runner's last step): each split message still missing
// fragments is said on standard error with the numbers missing (a warning
// outcome), and the job's fragments are dropped. True when the job met any
// fragment: it held data, decoded or not.
bool FinishDecodeJob();
// An input opens on `in` (null: none is open): nothing is found in it yet,
// no boundary declared.
void StartDecodeInput(Stream* in);

// ---- Outcomes (outcomes.cpp) ----

// Records a message for the job's runner, with the system's reason when a
// failed system call caused it.
void RecordOutcome(unsigned id, const char* caption, int reason = 0);
// Records a line for standard error (a warning outcome).
void RecordWarning(unsigned id, const char* caption);
// The outcomes recorded since the last take, in order.
std::vector<Outcome> TakeOutcomes();

// ---- The records of its files (part_records.cpp) ----

// A file of the input's current part was put in place under `path`, `size`
// bytes, inside the container that goes under `containerPath` ("" for
// none); in a run that lists only, it would be. Its record, numbered in the
// input, for the run's list mode; nothing when the run has none.
void RecordPartFile(const std::string& path, std::uint64_t size, const std::string& containerPath);
// The records made since the last take, in order.
std::vector<PartRecord> TakePartRecords();

// ---- The steps of one input (decode_job.cpp) ----

// `currentFile` := `path`, the input of the decode loop, which starts a job
// (StartDecodeJob). A path too long for it is refused as an input that
// cannot be opened (cut short, it would name another file): recorded,
// `currentFile` emptied and the input done. False then.
bool TakeDecodeInput(const char* path);

// The input just taken (TakeDecodeInput, TakeFolderInput) was named as one,
// on the command line: a FIFO or a character device at its path is read as
// a mail, copied to its end at the open. Standard input
// (kStandardInputPath) is always read, whatever its descriptor is.
void MarkInputNamed();

// How an input stands after a step.
enum class InputState {
  kGoesOn,   // the next step decodes its next part
  kEnded,    // it is finished: a decode job that ends here may end the program
  kStopped,  // it was given up (a failure, a cancelled save) or cannot be read on
};

// What one step did, for the job's runner to act on.
struct DecodeStep {
  InputState input = InputState::kGoesOn;
  bool partWritten = false;    // a part, or a container's files, was put in place
  bool noFurtherPart = false;  // the search met the input's end
  // The title named the part being written and is to be restored, unless
  // the program ends.
  bool titleToRestore = false;
};

// One step of the decode loop on `currentFile`: opens it at the first step,
// then decodes its next part. `appState.inputDone` is set when the input is
// finished, one way or another. Standard input's messages are captioned,
// and its nameless parts named, after "stdin" (InputShownAs).
DecodeStep StartDecodePart();

// ---- A job of several inputs: a folder of mail (folder_inputs.cpp) ----

// A folder job of `inputs` inputs starts, and with it one decode job
// (StartDecodeJob): the names written are unique across all its inputs.
void StartFolderJob(std::uint32_t inputs);
// The next input of the folder job: `currentFile` := `path` and the input
// flags cleared (not named as an input until MarkInputNamed), the job's
// names kept. A path too long is recorded as an input that cannot be
// opened; false then.
bool TakeFolderInput(const char* path);
// Outputs with no output directory set go to the current directory: in a
// folder job, and for an input that lies in a Maildir or has no directory
// of its own (as learnt at its open).
bool OutputsToCurrentDirectory();
// Before a decode job of `input` (a file, or the folder of a folder job):
// where its outputs could land is a Maildir's cur/, new/ or tmp/, or the
// folder itself. Then "Unable to Open Output File", captioned with that
// directory, is recorded and true given: the job is not to start. Never in
// a listing, which writes nothing.
bool RefuseMailStoreOutput(const char* input, bool isFolder);

// ---- The Save As dialog (save_as_dialog.cpp) ----

// The dialog for one part's output. `outputPath` is proposed and, on OK,
// replaced by the path chosen; it opens on the entry of the proposed name's
// extension, else of `detectedType` (a sniffed part's), else on All.
enum SaveAnswer { kSaveChosen, kSaveCancelled, kSaveNoFilter };
SaveAnswer AskOutputPath(std::string& outputPath, int detectedType);
