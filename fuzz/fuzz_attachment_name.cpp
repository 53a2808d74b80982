// The part search and the name it gives, over any input: part after part, as
// the decode job reads them, with the 8.3 form or Long Names as the first
// byte says. Every name must be a plain file name that cannot leave the
// directory it is created in nor reach a terminal as a control, and every
// search must move on.
#include <cstring>

#include "decoder/mime/mime.h"
#include "decoder/job/decode_job.h"
#include "fuzz/fuzz_support.h"
#include "core/helpers.h"

namespace {

void CheckName(const std::string& name, bool longNames) {
  fuzzing::Require(!name.empty(), "a name found is not empty");
  fuzzing::Require(name[0] != '.', "a name never begins with a dot");
  fuzzing::Require(name.find_first_not_of('.') != std::string::npos, "a name is not dots only");
  bool utf8 = IsUtf8(name);
  for (std::size_t i = 0; i < name.size(); i = CharEnd(name, i, utf8)) {
    auto c = static_cast<unsigned char>(name[i]);
    fuzzing::Require(c != '/' && c != '\\' && c != ':', "a name holds no separator or drive");
    fuzzing::Require(c >= 32 && c != 127, "a name holds no C0 control or DEL");
    if (utf8) fuzzing::Require(!(c == 0xC2 && static_cast<unsigned char>(name[i + 1]) < 0xA0), "no C1 in UTF-8");
    else fuzzing::Require(c < 0x80 || c > 0x9F, "no C1 byte");
  }
  if (longNames) {
    fuzzing::Require(name.size() <= 255, "a long name has at most 255 bytes");
    return;
  }
  // One dot at most, the extension's: the base's dots became '-'. The
  // windows count characters as the whole name is text or not.
  std::size_t dot = name.rfind('.');
  fuzzing::Require(name.find('.') == dot, "a short name has one dot at most");
  auto chars = [&](std::size_t from, std::size_t to) {
    std::size_t n = 0;
    for (std::size_t i = from; i < to; i = CharEnd(name, i, utf8)) ++n;
    return n;
  };
  std::size_t baseEnd = dot == std::string::npos ? name.size() : dot;
  fuzzing::Require(chars(0, baseEnd) <= 8, "a base of at most 8 characters");
  if (dot == std::string::npos) return;
  fuzzing::Require(dot + 1 < name.size(), "no dot without an extension");
  fuzzing::Require(chars(dot + 1, name.size()) <= 3, "an extension of at most 3 characters");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string path = fuzzing::ScratchRoot() + "/name-input.txt";
  fuzzing::WriteFile(path, data, size);
  fuzzing::Session session(false);
  session.OpenDecodeInput(path);
  appState.longNames = size > 0 && (data[0] & 1) ? 1 : 0;
  Stream* in = appState.decodeIn;
  auto length = static_cast<std::int64_t>(size);

  std::size_t calls = 0;
  for (;;) {
    std::int64_t before = platform::StreamTell(in);
    FoundPart part;
    PartFound found = SearchPart(decodeInput.reader, decodeInput.search, decodeJob.mediaTypes, part);
    const std::string& extension = part.extension;
    std::int64_t after = platform::StreamTell(in);
    fuzzing::Require(after >= before && after <= length, "the read position moves on inside the input");
    fuzzing::Require(!platform::StreamFailed(in), "reading a regular file never fails");
    if (found == kNoPart) {
      fuzzing::Require(after == length, "a search without a part reads to the end");
      break;
    }
    if (found == kNamedPart) {
      CheckName(part.name, appState.longNames != 0);
      fuzzing::Require(after > before, "a named part's header block is read");
    } else if (part.fromBlock) {
      // A nameless leaf part of a header block: its signature's, its type's
      // or the ".bin" extension.
      fuzzing::Require(extension.size() > 1 && extension[0] == '.', "a nameless part has an extension");
    } else if (part.form == BodyForm::kWholeInput || part.type == "application/vnd.ms-tnef") {
      // An input that is one container as it stands (a compound file, a
      // bare TNEF stream): found at its start, named after the input.
      fuzzing::Require(before == 0 && !extension.empty(), "a whole input is one part from its start");
      break;  // its body is all the rest: no other part follows
    } else if (part.form == BodyForm::kBinHexBlock) {
      // Its name is in its own header, read when it is written.
      fuzzing::Require(extension == ".bin", "a BinHex block waits for its own name");
    } else {
      fuzzing::Require(part.detectedType != 0 && !extension.empty(), "a sniffed part has its type");
      char line[kLineSize];
      fuzzing::Require(ReadLine(line, in), "the signature line is still there to read");
    }
    fuzzing::Require(++calls <= size + 1, "the search ends");
  }
  return 0;
}
