// The pieces of the decode job that read a part's header lines, each in a
// file of its own.
#pragma once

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
