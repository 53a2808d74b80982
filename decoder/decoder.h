// The decode job: one text file in, one decoded file for each part found.
#pragma once

#include <string>

// `currentFile` := `path`, the input of the shell's decode loop. A path too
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
// appends the extension to `outputPath` and sets `detectedType`.
bool SniffFileType(std::string& outputPath);

// The Save As dialog for one part's output. `outputPath` is proposed and, on
// OK, replaced by the path chosen.
enum SaveAnswer { kSaveChosen, kSaveCancelled, kSaveNoFilter };
SaveAnswer AskOutputPath(std::string& outputPath);
