// The CMS reader over any bytes, through the decoder's entry for an S/MIME
// blob: no crash or sanitizer report; the kind told by the blob's first
// bytes alone is the kind the full read gives, except for signed-data, which
// the library may find damaged, without content, or with content; and
// content is given only for signed-data, never longer than the blob.
#include <cstdint>
#include <string>

#include "decoder/transfer/cms.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string content;
  CmsResult kind = CmsKindOf(data, size);
  CmsResult read = CmsSignedContent(data, size, content);
  if (kind != CmsResult::kSignedContent) fuzzing::Require(read == kind, "only signed-data is read further");
  fuzzing::Require(read != CmsResult::kNoLibrary, "libcrypto is at hand");
  fuzzing::Require(read == CmsResult::kSignedContent || content.empty(), "content comes only from signed-data");
  fuzzing::Require(content.size() <= size, "the content is at most as long as the blob");
  return 0;
}
