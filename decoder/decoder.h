// The decode job: one text file in, one decoded file for each part found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/appstate.h"

// The decode job's own state, beside AppState: what the part search has
// found in the current input, the boundaries it has seen declared, and the
// paths the job's parts were written under. Every routine of the decoder
// reads and writes the one `decodeJob`.
struct DecodeJob {
  // ---- One input: StartDecodeInput ----

  WORD detectedType;  // the sniffed part's Save As type code; 0: none
  WORD linesScanned;  // lines offered to the signature search in this part
  WORD nameFound;     // the part search ended at a header block that names the part
  // A name search of the input met its end without a name: the searches of
  // its later parts would read the same lines again and find nothing.
  WORD nameSearchDone;
  // The boundaries the multipart fields of this mail have declared so far: a
  // body that is passed over ends at the next of them. Kept from part to
  // part, as a boundary is declared long before the parts it ends, and
  // cleared at an mbox separator, where the next mail declares its own.
  std::unordered_set<std::string> boundaries;

  // ---- The whole job: StartDecodeJob ----

  // The paths written, as 64-bit hashes in an open-addressed table
  // (decoder/unique_names.cpp): it grows with the input, about 10 to 20
  // bytes a part. 0 marks a free slot; the size is a power of two.
  std::vector<std::uint64_t> pathsWritten;
  std::size_t pathsWrittenCount;
  // The next number to try for each family of numbered names: the paths that
  // differ only in N.
  std::unordered_map<std::uint64_t, std::uint64_t> nextNumber;
};

extern DecodeJob decodeJob;

// A job starts: no path is taken yet, no name numbered.
void StartDecodeJob();
// An input opens: nothing is found in it yet, no boundary declared.
void StartDecodeInput();

// `currentFile` := `path`, the input of the shell's decode loop, which
// starts a job (StartDecodeJob). A path too
// long for it is refused as an input that cannot be opened (cut short, it
// would name another file): the message, `currentFile` emptied and the input
// done. False then.
bool TakeDecodeInput(const char* path);

// One step of the shell's decode loop (called while `inputDone` is 0): opens
// `currentFile` on its first call, then decodes one part.
void StartDecodePart();

// Decodes one Base64 body from `decodeIn`, positioned at the start of a
// line, into `decodeOut`: up to the first character outside the alphabet,
// the end of the line on which a pad completed a group, or a line that
// begins with "From " (`partEnded`); or to the end of the input
// (`inputDone`).
void DecodeBase64Body();

// Reads one line of `decodeIn`; when it begins with a known Base64 signature,
// appends the extension to `outputPath` and sets `decodeJob.detectedType`.
bool SniffFileType(std::string& outputPath);

// The Save As dialog for one part's output. `outputPath` is proposed and, on
// OK, replaced by the path chosen.
enum SaveAnswer { kSaveChosen, kSaveCancelled, kSaveNoFilter };
SaveAnswer AskOutputPath(std::string& outputPath);

// ---- A job of several inputs: a folder of mail (folder_inputs.cpp) ----

// A folder job's own state, kept from its start to its end. While it runs,
// an input with nothing to decode is no error, and one that cannot be opened
// or read is said on standard error and counted instead of shown; any other
// message is shown and stops the job. Every output with no output directory
// set goes to the current directory.
struct FolderJob {
  WORD running;
  WORD stopped;  // a message was shown: no further input is taken
  std::uint32_t inputs;
  std::uint32_t inputsUnread;
  std::string firstUnread;
};

extern FolderJob folderJob;

// A folder job of `inputs` inputs starts, and with it one decode job
// (StartDecodeJob): the names written are unique across all its inputs.
void StartFolderJob(std::uint32_t inputs);
// The next input of the folder job: `currentFile` := `path` and the input
// flags cleared, the job's names kept. A path too long is counted as an
// input that cannot be opened; false then.
bool TakeFolderInput(const char* path);
// The folder job ends: "N of M mails could not be read" (captioned with the
// first of them) when any could not, else "No Data to Decode" when no input
// held a part; nothing when it was stopped by a message already shown.
void EndFolderJob();
// A decode message while a folder job runs: true when the job took it
// (counted, or passed over) and it is not to be shown.
bool FolderJobTakesMessage(unsigned id, const char* caption);
// Outputs with no output directory set go to the current directory: in a
// folder job, and for an input that lies in a Maildir.
bool OutputsToCurrentDirectory();
// Before a decode job of `input` (a file, or the folder of a folder job):
// where its outputs could land is a Maildir's cur/, new/ or tmp/, or the
// folder itself. Then "Can't Open Output File" is shown once, captioned with
// that directory, and true given: the job is not to start.
bool RefuseMailStoreOutput(const char* input, bool isFolder);
