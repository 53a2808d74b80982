// The media type of an encoded file, chosen from its extension.
#include <cstring>

#include "encoder/encode_parts.h"

namespace {

struct ContentTypeRow {
  const char* codes[4];  // upper case; unused places are null
  const char* mediaType;
};

// Searched from the top, each row's codes from the left; the first code found
// anywhere in the extension decides. The match is case-sensitive on purpose:
// a lower-case ".jpg" finds no row and is sent as octet-stream, which every
// mail program saves under its name unchanged; the same file then always gets
// the same header, whichever release of Ondrix encoded it.
constexpr ContentTypeRow kContentTypes[] = {
    {{"JPG"}, "image/jpeg"},
    {{"GIF"}, "image/gif"},
    {{"TXT", "ASC", "UUE", "ENC"}, "text/plain; charset=us-ascii"},
    {{"DOC"}, "application/msword"},
    {{"BMP"}, "image/x-bitmap"},
    {{"TIF"}, "image/tiff"},
    {{"WAV"}, "audio/x-wav"},
    {{"MOV"}, "video/quicktime"},
    {{"MPG"}, "video/mpeg"},
    {{"HTM"}, "text/html; charset=us-ascii"},
    {{"AVI"}, "video/x-msvideo"},
    {{"EPS"}, "application/postscript"},
};

}  // namespace

const char* ContentTypeFor(const char* ext) {
  for (const ContentTypeRow& row : kContentTypes) {
    for (const char* code : row.codes) {
      if (code != nullptr && std::strstr(ext, code) != nullptr) return row.mediaType;
    }
  }
  return "application/octet-stream";
}
