// The making of a stream, shared by the files of platform/ that open one.
// Nothing outside platform/ includes this header.
#pragma once

#include <sys/stat.h>

#include "platform/internal/stream_fields.h"

namespace platform {

// A stream on `fd` with a buffer of its own; null when memory runs out (the
// descriptor is then still the caller's to close).
Stream* NewStream(int fd, bool writing, bool text);
// The identity (device and inode) of the file `st` describes.
FileId IdOf(const struct stat& st);
// A regular file at `path` opened to be read; null for anything else,
// without waiting (a FIFO is not opened for a writer), with the system's
// reason in *error (0 for a file that is not regular, which no call refused).
Stream* OpenForReading(const char* path, int* error = nullptr);

}  // namespace platform
