// The pieces of the encode job, each in a file of its own.
#pragma once

#include <string>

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
