// zlib, loaded when the first body that needs it (x-gzip64) is met: the
// program starts without it, and a run on mails without such a body never
// loads it.
#pragma once

#include <zlib.h>

struct ZlibLibrary {
  int (*inflateInit2Versioned)(z_streamp, int, const char*, int);
  int (*inflate)(z_streamp, int);
  int (*inflateReset)(z_streamp);
  int (*inflateEnd)(z_streamp);
};

// Loaded once; null when the library cannot be had.
const ZlibLibrary* LoadZlib();
