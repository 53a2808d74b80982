// The pieces of the encode job, each in a file of its own.
#pragma once

#include <cstdint>
#include <string>

#include "core/part_record.h"

// The media type for an input's extension (with its dot, in the letter case
// of the path); "application/octet-stream" when no code of the table is in it.
const char* ContentTypeFor(const char* ext);

// The four header lines and the empty line that open the encoded file of
// `fileName` (name and extension, without directory), each ended by '\n'.
std::string MimeHeaderLines(const char* fileName, const char* ext);

// The Encode As dialog, proposing `name` + ".B64" in `encOutputDir`. On OK
// `outputPath` becomes the path chosen; on Cancel it is left as it was.
// False when the dialog's filter list cannot be loaded.
bool AskEncodeOutput(const char* name, std::string& outputPath);

// `path` numbered `n` (2 and up) as the decode job numbers a long name:
// " (N)" before the name's extension, its base cut at a character where the
// name would pass 255 bytes.
std::string NumberedOutputPath(const std::string& path, std::uint64_t n);

// The routines of the Base64 body (EncodeBase64Body runs them where they
// decide something). The bit reader over the encode input: `want` bits (1 to
// 8); `got` tells how many came from the input.
unsigned ReadBits(int want, int* got);
// Writes one character and ends the line after the 72nd.
void PutEncodedChar(int c);
// Writes '=' until the line's column is a multiple of 4.
void PadEncodedGroup();

// The bytes of the encoded file of an input of `inputSize` bytes whose name
// is `fileName` (extension `ext`): its header lines and its Base64 body,
// every line end CR LF.
std::uint64_t EncodedFileSize(const char* fileName, const char* ext, std::uint64_t inputSize);
// The record of the encoded file of `inputPath` under `outputPath`, `size`
// bytes: part 1, its name, the media type of its header without its
// parameters, Base64. Its path is the caller's to set for a file written.
PartRecord EncodedRecord(const char* inputPath, const std::string& outputPath, std::uint64_t size);
