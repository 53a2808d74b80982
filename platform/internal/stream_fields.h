// The fields of a stream. They are the layer's own: only platform/stream.*
// and the inline routines of platform/stream.h reach them, so that a change
// of buffering or of line-end handling is made there alone. Nothing outside
// platform/ includes this header.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/safe_write.h"

namespace platform {

struct Stream {
  unsigned char* pos;    // next byte to read, or next free byte to write
  unsigned char* limit;  // end of the valid bytes (reading) or of the buffer (writing)
  unsigned char* buffer;
  std::size_t capacity;
  int fd;
  bool writing;
  bool text;        // "w": LF becomes CR LF
  bool atEnd;       // a read met the end of the file
  bool failed;      // a read or a write failed
  // The system's reason (an errno value) for the first read or write that
  // failed; 0 for none, and for a failure no system call gave (a file that
  // shrank while read).
  int error;
  std::int64_t bufferOffset;  // file offset of buffer[0]
  // Reading: the file's length when it was opened. A file that ends before
  // it has shrunk while being read, and its end is a read error, not its end.
  std::int64_t lengthAtOpen;
  // Reading: the file opened and the name it was opened by (a link's own
  // identity when the name is a link), which an output must not replace.
  FileId file;
  FileId name;
  SafeWrite output;  // writing
  bool scratch;      // an unnamed temporary file of the program's own (StreamOpenScratch)
};

}  // namespace platform
