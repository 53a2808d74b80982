// The decode job: one text file in, one decoded file for each part found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/appstate.h"
#include "decoder/media_types.h"
#include "decoder/tnef.h"
#include "decoder/yenc.h"

// How the body of the part found is written.
enum PartBody {
  kBodyBase64,           // Base64 (decoder/base64_kernel.h)
  kBodyQuotedPrintable,  // quoted-printable, up to the delimiter that ends it
  kBodyPlain,            // 7bit, 8bit, binary: the bytes as they stand, up to the delimiter
  kBodyUuencode,         // a uuencode transfer encoding: its begin line is in the body
  kBodyUuBlock,          // a uuencoded file in a text, the input behind its begin line
  kBodyYencBlock,        // a yEnc file in a text, the input behind its first =ybegin line
};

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
  // The boundaries of the multiparts open at this point of the mail,
  // innermost last: a delimiter of any of them ends a body, and a closing
  // delimiter closes its multipart and those inside it. So the count is the
  // depth of nesting. Cleared at an mbox separator, where the next mail
  // declares its own.
  std::vector<std::string> boundaries;
  // How many of the open multiparts have each boundary: a line is asked
  // of this, not of every open multipart.
  std::unordered_map<std::string, std::uint32_t> boundariesOpen;
  // A multipart nested deeper than the boundaries kept: its delimiters are
  // not known, so any line that may be one ends a body that is passed over
  // and the parts behind it are still found by their header blocks.
  WORD boundariesLost;
  WORD mbox;            // the input's first line is a "From " line: an mbox
  WORD lastLineEmpty;   // the line before the read position is empty (or none is)
  WORD passingOver;     // the search is inside a body it passes over
  // The part found: how its body is written, its declared media type, and
  // whether it is a TNEF stream whose files are written instead of it.
  WORD partBody;
  WORD partTnef;
  std::string partType;
  YencBegin yencBegin;  // kBodyYencBlock: the block's first =ybegin line

  // ---- The whole job: StartDecodeJob ----

  // The paths written, as 64-bit hashes in an open-addressed table
  // (decoder/unique_names.cpp): it grows with the input, about 10 to 20
  // bytes a part. 0 marks a free slot; the size is a power of two.
  std::vector<std::uint64_t> pathsWritten;
  std::size_t pathsWrittenCount;
  // The next number to try for each family of numbered names: the paths that
  // differ only in N.
  std::unordered_map<std::uint64_t, std::uint64_t> nextNumber;
  // The system's media-types file, read at the first nameless part of an
  // unknown start; libytnef, loaded at the first TNEF part.
  MediaTypes mediaTypes;
  TnefLibrary tnef;

  // ---- Beyond one job ----

  // The folder job that takes several inputs as one job (folder_inputs.cpp).
  FolderJob folder;
  // The characters the encoded-word search has looked at, for the tests'
  // measure of its cost (encoded_words.cpp).
  std::uint64_t encodedWordSteps;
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
// line, into `decodeOut`, as decoder/base64_kernel.h says: up to where the
// body ends (`partEnded`), or to the end of the input (`inputDone`).
void DecodeBase64Body();
// Writes one quoted-printable or plain body (`quotedPrintable` false: the
// bytes as they stand) from `decodeIn`, at the body's first byte, into
// `decodeOut`, up to a line that ends the body (the line end before it is
// the delimiter's; `partEnded`, the input at that line) or to the end of the
// input (`inputDone`).
void DecodeTextBody(bool quotedPrintable);
// Writes a uuencoded file into `decodeOut`: for kBodyUuencode from the
// body's first line (lines before its begin line passed over), for
// kBodyUuBlock from the line behind the begin line; up to its "end" line or
// a line that ends the body, the rest of a transfer-encoded body passed
// over. False when no data line follows the begin line: a "begin" line in
// prose, of which nothing is to be kept.
bool DecodeUuBody();
// Writes a yEnc file into `decodeOut` from the line behind its first
// =ybegin line, across its =ypart parts in this input. False when the file
// is not whole and sound (its sizes or CRC-32s disagree): nothing of it is
// to be kept.
bool DecodeYencBody();

// Reads one line of `decodeIn`; when it begins with a known Base64 signature,
// appends the extension to `outputPath` and sets `decodeJob.detectedType`.
bool SniffFileType(std::string& outputPath);

// The Save As dialog for one part's output. `outputPath` is proposed and, on
// OK, replaced by the path chosen.
enum SaveAnswer { kSaveChosen, kSaveCancelled, kSaveNoFilter };
SaveAnswer AskOutputPath(std::string& outputPath);

// ---- A job of several inputs: a folder of mail (folder_inputs.cpp) ----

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
