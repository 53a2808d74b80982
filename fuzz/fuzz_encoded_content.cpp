// What a file's first bytes say about it, over any bytes: the mail rule and
// the rule of the other files decoded by their content (begin lines, the
// TNEF signature, the directory of a compound file, read through its own
// offsets) read nothing outside the bytes given and agree with themselves
// on the same first 64 KB.
#include <cstdlib>
#include <string>

#include "core/mail_files.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  // A copy of just the bytes given, so that a read past them is caught.
  std::string bytes(text, size);
  bool encoded = HoldsEncodedFile(bytes.data(), bytes.size());
  bool mail = LooksLikeMail(bytes.data(), bytes.size());
  if (size > kMailSniffSize) {
    std::string first(text, kMailSniffSize);
    if (HoldsEncodedFile(first.data(), first.size()) != encoded) std::abort();
    if (LooksLikeMail(first.data(), first.size()) != mail) std::abort();
  }
  return 0;
}
