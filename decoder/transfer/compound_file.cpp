// libgsf's MS-OLE reader behind dlopen: the few entry points a .msg reader
// needs, declared here with libgsf's own signatures, so that neither its
// headers nor its library are needed to build the program.
#include "decoder/transfer/compound_file.h"

#include <dlfcn.h>

#include <cstdint>

namespace cfb {

namespace {

using GsfOff = std::int64_t;
using LogFunc = void (*)(const char* domain, int level, const char* message, void* data);

struct Library {
  bool tried = false;
  bool loaded = false;
  void (*init)() = nullptr;
  void* (*inputMemoryNew)(const unsigned char* buf, GsfOff length, int needsFree) = nullptr;
  void* (*infileMsoleNew)(void* source, void** error) = nullptr;
  int (*numChildren)(void* infile) = nullptr;
  const char* (*nameByIndex)(void* infile, int i) = nullptr;
  void* (*childByName)(void* infile, const char* name) = nullptr;
  GsfOff (*inputSize)(void* input) = nullptr;
  const unsigned char* (*inputRead)(void* input, std::size_t n, unsigned char* buffer) = nullptr;
  void (*unref)(void* object) = nullptr;
  void (*freeError)(void* error) = nullptr;
  LogFunc (*setDefaultLogHandler)(LogFunc handler, void* data) = nullptr;
};

Library library;

// A damaged file makes libgsf warn through GLib's log; the job says what
// became of the file itself, once, in its own words.
void QuietLog(const char*, int, const char*, void*) {}

template <typename F>
bool Find(void* handle, const char* name, F& f) {
  f = reinterpret_cast<F>(::dlsym(handle, name));
  return f != nullptr;
}

bool Load() {
  if (library.tried) return library.loaded;
  library.tried = true;
  void* handle = ::dlopen("libgsf-1.so.114", RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return false;
  Library& l = library;
  // GLib's symbols come with libgsf's own dependencies.
  bool found = Find(handle, "gsf_input_memory_new", l.inputMemoryNew) &&
               Find(handle, "gsf_infile_msole_new", l.infileMsoleNew) &&
               Find(handle, "gsf_infile_num_children", l.numChildren) &&
               Find(handle, "gsf_infile_name_by_index", l.nameByIndex) &&
               Find(handle, "gsf_infile_child_by_name", l.childByName) &&
               Find(handle, "gsf_input_size", l.inputSize) && Find(handle, "gsf_input_read", l.inputRead) &&
               Find(handle, "g_object_unref", l.unref) && Find(handle, "g_error_free", l.freeError);
  if (!found) {
    ::dlclose(handle);
    return false;
  }
  if (Find(handle, "gsf_init", l.init)) l.init();
  if (Find(handle, "g_log_set_default_handler", l.setDefaultLogHandler)) l.setDefaultLogHandler(QuietLog, nullptr);
  l.loaded = true;
  return true;
}

void* Object(Node* node) { return static_cast<void*>(node); }

}  // namespace

bool LibraryLoaded() { return Load(); }

Node* OpenRoot(const unsigned char* data, std::size_t size) {
  if (!Load()) return nullptr;
  void* input = library.inputMemoryNew(data, static_cast<GsfOff>(size), 0);
  if (input == nullptr) return nullptr;
  void* error = nullptr;
  void* root = library.infileMsoleNew(input, &error);
  if (error != nullptr) library.freeError(error);
  library.unref(input);  // the reader holds its own reference
  return static_cast<Node*>(root);
}

void Release(Node* node) {
  if (node != nullptr) library.unref(Object(node));
}

int ChildCount(Node* storage) { return library.numChildren(Object(storage)); }

std::string ChildName(Node* storage, int i) {
  const char* name = library.nameByIndex(Object(storage), i);
  return name == nullptr ? std::string() : std::string(name);
}

Node* Child(Node* storage, const char* name) {
  return static_cast<Node*>(library.childByName(Object(storage), name));
}

bool ReadStream(Node* stream, std::size_t cap, std::string& bytes) {
  bytes.clear();
  if (ChildCount(stream) >= 0) return false;  // a storage
  GsfOff size = library.inputSize(Object(stream));
  if (size < 0 || static_cast<std::uint64_t>(size) > cap) return false;
  if (size == 0) return true;
  bytes.resize(static_cast<std::size_t>(size));
  return library.inputRead(Object(stream), bytes.size(), reinterpret_cast<unsigned char*>(bytes.data())) != nullptr;
}

}  // namespace cfb
