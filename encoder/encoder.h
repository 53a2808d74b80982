// The encode job: one file in, one MIME text out.
#pragma once

#include <cstdint>

// Runs the whole encode job on `path`. True when the encoded file was
// written, false when the job ended early (the user has been told why).
bool EncodeFile(const char* path);

// Writes the Base64 body of `appState.encodeIn` to `appState.encodeOut`: lines
// of 72 characters, pad characters, and one final line break.
void EncodeBase64Body();

