// The decode job: one text file in, one decoded file for each part found.
#pragma once

#include <string>

// One step of the shell's decode loop (called while `inputDone` is 0): opens
// `currentFile` on its first call, then decodes one part.
void StartDecodePart();
void DecodeNextPart();

// The next significant byte of `decodeIn`, or -1 at its end or on a read
// error (`inputDone` set). Control bytes and DEL, with or without the top bit,
// are dropped.
int NextEncodedChar();
// Appends `count` bits of `value` to the output's bit stream; every complete
// byte goes to `decodeOut`.
void PutBits(unsigned value, int count);
// Decodes one Base64 body from `decodeIn` into `decodeOut`, up to the first
// character outside the alphabet (`partEnded`) or the end of the input
// (`inputDone`).
void DecodeBase64Body();

// An attachment name of the 8.3 form and its NUL.
constexpr int kNameSize = 13;

// Reads one line of `decodeIn`. When it holds "name=" and a usable name can
// be built from it, the name goes to `name` (kNameSize bytes) and `nameFound`
// is set. A value folded onto the next line is taken from there, and that
// line is read too. False when no line was left to read.
bool FindAttachmentName(char* name);

// Called right after the line with the name (or its first 79 bytes) was
// read: positions `decodeIn` at the first line behind that line's header
// block, which is where the body begins.
void SkipHeaderBlock();

// Reads one line of `decodeIn`; when it begins with a known Base64 signature,
// appends the extension to `outputPath` and sets `detectedType`.
bool SniffFileType(std::string& outputPath);

// The Save As dialog for one part's output. `outputPath` is proposed and, on
// OK, replaced by the path chosen.
enum SaveAnswer { kSaveChosen, kSaveCancelled, kSaveNoFilter };
SaveAnswer AskOutputPath(std::string& outputPath);
