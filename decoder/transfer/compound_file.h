// An OLE compound file (the storage format of Outlook's .msg files) read
// from bytes in memory by libgsf's MS-OLE reader. The library is loaded
// with dlopen when the first compound file is opened, never linked: the
// program starts without it, and a machine without it writes such files as
// they are. It reads only the caller's bytes, never the input stream.
#pragma once

#include <cstddef>
#include <string>

namespace cfb {

// A storage or a stream of an open compound file (libgsf's object).
struct Node;

// The library is loaded (tried once; the answer kept for the run).
bool LibraryLoaded();
// The root storage of the compound file `data` (which must outlive it), or
// null when the library cannot be loaded or the bytes are no compound file.
Node* OpenRoot(const unsigned char* data, std::size_t size);
// Done with a node given by OpenRoot, Child or ChildAt.
void Release(Node* node);
// The entries of a storage; -1 for a stream.
int ChildCount(Node* storage);
// The name of entry `i` (UTF-8), valid while `storage` is; empty for none.
std::string ChildName(Node* storage, int i);
// The entry named `name`, or null.
Node* Child(Node* storage, const char* name);
// The bytes of a stream, when it is one of at most `cap` bytes and reads
// whole; false otherwise.
bool ReadStream(Node* stream, std::size_t cap, std::string& bytes);

}  // namespace cfb
