// zlib by dlopen, once.
#include "decoder/transfer/zlib_library.h"

#include <dlfcn.h>

namespace {

template <typename F>
bool Find(void* handle, const char* name, F* f) {
  *f = reinterpret_cast<F>(::dlsym(handle, name));
  return *f != nullptr;
}

}  // namespace

const ZlibLibrary* LoadZlib() {
  static ZlibLibrary lib;
  static const bool loaded = [] {
    void* handle = ::dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
    return handle != nullptr && Find(handle, "inflateInit2_", &lib.inflateInit2Versioned) &&
           Find(handle, "inflate", &lib.inflate) && Find(handle, "inflateReset", &lib.inflateReset) &&
           Find(handle, "inflateEnd", &lib.inflateEnd);
  }();
  return loaded ? &lib : nullptr;
}
