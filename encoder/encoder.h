// The encode job: one file in, one MIME text out.
#pragma once

#include <cstdint>

// Runs the whole encode job on `path`. True when the encoded file was
// written, false when the job ended early (the user has been told why).
bool EncodeFile(const char* path);

// Writes the Base64 body of `appState.encodeIn` to `appState.encodeOut`: lines
// of 72 characters, pad characters, and one final line break.
void EncodeBase64Body();

// The bit reader over the encode input: `want` bits (1 to 8); `got` tells how
// many came from the input.
unsigned ReadBits(int want, int* got);
// Writes one character and ends the line after the 72nd.
void PutEncodedChar(int c);
// Writes '=' until the line's column is a multiple of 4.
void PadEncodedGroup();
