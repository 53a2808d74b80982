// The kind of data from the first Base64 characters of a line: each known
// format begins with fixed bytes, whose Base64 form is a fixed text.
#include <cstring>

#include "decoder/decoder.h"
#include "core/helpers.h"

namespace {

constexpr int kRiff = -1;  // WAV or AVI: the next line decides
constexpr int kOle = -2;   // Word or Excel: the next lines decide

struct Signature {
  const char* prefix;
  const char* extension;
  int type;  // the Save As filter entry; 13 also for the formats without one
};

// Tried in order. A prefix stands for whole bytes plus the high bits of the
// byte after them, which is why "Qk" accepts any byte 40-4F after 'B'. MIDI
// ("MTh") comes before .exe, whose "TV" ('M' and a byte 50-5F) begins every
// MIDI line too.
constexpr Signature kSignatures[] = {
    {"/9j/", ".jpg", 1},         // FF D8 FF
    {"R0lGODdh", ".gif", 2},     // GIF87a (GIF89a differs in the 7th character)
    {"Qk", ".bmp", 3},           // BM
    {"UklGR", nullptr, kRiff},   // RIFF
    {"UEsDB", ".zip", 5},        // PK 03 04
    {"AAABsx", ".mpg", 6},       // MPEG sequence header
    {"TVRoZ", ".mid", 13},       // MThd
    {"TV", ".exe", 7},           // MZ
    {"JSFQUy", ".eps", 8},       // %!PS
    {"SUkqAAg", ".tif", 9},      // little-endian TIFF, first directory at offset 8
    {"0M8R4KGxGu", nullptr, kOle},  // OLE compound document
    {"CgUBCAAAA", ".pcx", 12},   // PCX version 5, RLE, 8 bits per pixel
    {"AA3Q", ".mov", 13},        // QuickTime
    {"Mb4AAAC", ".wri", 13},     // Windows Write
    {"P18DA", ".hlp", 13},       // Windows Help
};

bool StartsWith(const char* line, const char* prefix) { return std::strncmp(line, prefix, std::strlen(prefix)) == 0; }

bool HoldsWordMarker(const char* line) { return std::strstr(line, "/c") != nullptr || std::strstr(line, "/9S") != nullptr; }

}  // namespace

int SniffRiffKind() {
  char line[kLineSize];
  if (!ReadLine(line, appState.decodeIn)) return 0;
  return std::strstr(line, "AAACAAAAAF") != nullptr ? 13 : 4;
}

int SniffOleKind() {
  char line[kLineSize];
  if (!ReadLine(line, appState.decodeIn)) return 0;
  if (HoldsWordMarker(line)) return 10;
  for (int i = 0; i < 7; ++i) {
    // A read that meets the end of the input finds nothing new.
    if (ReadLine(line, appState.decodeIn) && HoldsWordMarker(line)) return 10;
  }
  return 11;
}

bool SniffFileType(std::string& outputPath) {
  appState.detectedType = 0;
  char line[kLineSize];
  if (ReadLine(line, appState.decodeIn)) {
    for (const Signature& s : kSignatures) {
      if (!StartsWith(line, s.prefix)) continue;
      if (s.type == kRiff) {
        int kind = SniffRiffKind();
        appState.detectedType = static_cast<WORD>(kind);
        if (kind != 0) outputPath += kind == 4 ? ".wav" : ".avi";
      } else if (s.type == kOle) {
        std::int64_t afterSignature = platform::StreamTell(appState.decodeIn);
        int kind = SniffOleKind();
        appState.detectedType = static_cast<WORD>(kind);
        if (kind != 0) {
          outputPath += kind == 10 ? ".doc" : ".xls";
          platform::StreamSeek(appState.decodeIn, afterSignature);
        }
      } else {
        outputPath += s.extension;
        appState.detectedType = static_cast<WORD>(s.type);
      }
      break;
    }
  }
  if (appState.detectedType != 0) return true;
  ++appState.linesScanned;
  return false;
}
