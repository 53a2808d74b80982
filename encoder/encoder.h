// The encode job: one file in, one MIME text out.
#pragma once

#include <cstdint>

#include "core/part_record.h"

// Runs the whole encode job on `path`. True when the encoded file was
// written, false when the job ended early (the user has been told why). In a
// run that lists only (ListsOnly) nothing is asked or written: true when the
// input opens, and `told` then holds the file the job would write under its
// proposed name; otherwise it holds the file written, with its path.
bool EncodeFile(const char* path, PartRecord* told = nullptr);

// Writes the Base64 body of `appState.encodeIn` to `appState.encodeOut`: lines
// of 72 characters, pad characters, and one final line break.
void EncodeBase64Body();

