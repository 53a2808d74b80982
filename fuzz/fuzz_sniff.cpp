// The signature sniffer over any input, line after line as the signature
// search reads it. A recognised line appends exactly one known extension and
// sets its type code; any other line leaves the name alone and counts.
#include <cstring>

#include "decoder/decoder.h"
#include "fuzz/fuzz_support.h"
#include "core/helpers.h"
#include "resources/save_filters.h"

namespace {

struct Kind {
  const char* extension;
  int type;
};
constexpr Kind kKinds[] = {
    {".jpg", kSaveFilterJpeg},  {".gif", kSaveFilterGif},    {".bmp", kSaveFilterBmp},
    {".wav", kSaveFilterWav},   {".avi", kSaveFilterAvi},    {".zip", kSaveFilterZip},
    {".mpg", kSaveFilterMpeg},  {".mid", kSaveFilterAvi},    {".exe", kSaveFilterExe},
    {".eps", kSaveFilterPostscript}, {".tif", kSaveFilterTiff}, {".doc", kSaveFilterWord},
    {".xls", kSaveFilterExcel}, {".pcx", kSaveFilterPcx},    {".mov", kSaveFilterAvi},
    {".wri", kSaveFilterAvi},   {".hlp", kSaveFilterAvi},    {".png", kSaveFilterPng},
    {".pdf", kSaveFilterPdf},   {".gz", kSaveFilterGzip},    {".7z", kSaveFilterSevenZip},
    {".rar", kSaveFilterRar},   {".xz", kSaveFilterXz},      {".bz2", kSaveFilterBzip2},
    {".mp3", kSaveFilterMp3},   {".ogg", kSaveFilterOgg},    {".flac", kSaveFilterFlac},
    {".webp", kSaveFilterWebp},
};

bool KnownKind(const std::string& extension, int type) {
  for (const Kind& k : kKinds)
    if (extension == k.extension && type == k.type) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string path = fuzzing::ScratchRoot() + "/sniff-input.txt";
  fuzzing::WriteFile(path, data, size);
  fuzzing::Session session(false);
  session.OpenDecodeInput(path);
  Stream* in = appState.decodeIn;
  auto length = static_cast<std::int64_t>(size);

  const std::string base = "OUT";
  std::size_t calls = 0;
  while (platform::StreamTell(in) < length) {
    std::int64_t before = platform::StreamTell(in);
    WORD scanned = decodeJob.linesScanned;
    std::string name = base;
    bool found = SniffFileType(name);
    std::int64_t after = platform::StreamTell(in);
    fuzzing::Require(after > before && after <= length, "a call reads on, inside the input");
    fuzzing::Require(found == (decodeJob.detectedType != 0), "the result and the type code agree");
    if (found) {
      fuzzing::Require(decodeJob.linesScanned == scanned, "a recognised line is not counted");
      fuzzing::Require(name.compare(0, base.size(), base) == 0, "an extension is appended to the name");
      fuzzing::Require(KnownKind(name.substr(base.size()), decodeJob.detectedType),
                       "the extension and the type code are a known pair");
    } else {
      fuzzing::Require(decodeJob.linesScanned == scanned + 1, "a line without a signature counts");
      fuzzing::Require(name == base, "a line without a signature leaves the name alone");
    }
    fuzzing::Require(++calls <= size + 1, "the sniffer ends");
  }
  return 0;
}
