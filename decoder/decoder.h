// The decode job: one text file in, one decoded file for each part found.
#pragma once

#include <string>

// One step of the shell's decode loop (called while `inputDone` is 0): opens
// `currentFile` on its first call, then decodes one part.
void StartDecodePart();
void DecodeNextPart();

// The next significant byte of `decodeIn`, or -1 at its end (`inputDone` set).
int NextEncodedChar();
// Appends `count` bits of `value` to the output's bit stream.
void PutBits(unsigned value, int count);
// Decodes one Base64 body from `decodeIn` into `decodeOut`.
void DecodeBase64Body();

// Reads one line of `decodeIn`; when it holds "name=", gives the attachment
// name built from it (and sets `nameFound`).
std::string FindAttachmentName();

// Reads one line of `decodeIn`; when it begins with a known Base64 signature,
// appends the extension to `outputPath` and sets `detectedType`.
bool SniffFileType(std::string& outputPath);
int SniffRiffKind();
int SniffOleKind();
