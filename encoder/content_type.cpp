// The media type of an encoded file, chosen from its extension.
#include <cstring>

#include "encoder/content_types.h"
#include "encoder/encode_parts.h"

const char* ContentTypeFor(const char* ext) {
  for (const ContentTypeRow& row : kContentTypes) {
    for (const char* code : row.codes) {
      if (code != nullptr && std::strstr(ext, code) != nullptr) return row.mediaType;
    }
  }
  return "application/octet-stream";
}
