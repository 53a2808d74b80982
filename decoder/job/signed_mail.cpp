// An S/MIME blob (application/pkcs7-mime, smime.p7m, as Outlook and
// Thunderbird send signed mail): the mail inside its signed-data decoded as
// the input's own parts. Nothing is verified, and nothing says it was: the
// files are what the sender signed, whoever that is.
#include "core/helpers.h"
#include "decoder/job/outcomes.h"
#include "decoder/job/part_writes.h"
#include "resources/resource_ids.h"

namespace {

// The blob's bytes in `bytes` for the library: as they are, or read back
// from the scratch file they spilled into (the sink then holds them in
// memory). False for a blob bigger than kSignedMailLimit, or one whose
// bytes are not at hand (a listing's beyond its memory): it stays as it is.
bool BlobInMemory(Sink& decoded, std::string& bytes) {
  if (!decoded.spilled) return true;
  if (decoded.out == nullptr || decoded.count > kSignedMailLimit) return false;
  std::string read;
  read.reserve(decoded.count);
  for (;;) {
    std::size_t have = platform::StreamLookAhead(decoded.out, 1);
    if (have == 0) break;
    read.append(reinterpret_cast<const char*>(platform::StreamReadable(decoded.out).data()), have);
    platform::StreamSkip(decoded.out, have);
  }
  if (platform::StreamFailed(decoded.out)) return false;
  bytes.swap(read);
  decoded.spilled = false;
  return true;
}

// The signed content, a MIME entity, decoded as a mail nested in the input:
// from a scratch file, or in a listing from memory. `content` is let go of
// once the scratch holds it.
bool DecodeSignedContent(DecodeStep& step, const OutputName& blob, std::string& content) {
  int error = 0;
  Stream* nested = ListsOnly() ? platform::StreamOpenMemoryScratch(&error) : platform::StreamOpenScratch(&error);
  if (nested == nullptr) {
    GiveUpInput(step, IDS_CANT_WRITE_OUTPUT, blob.path.c_str(), error);
    return false;
  }
  platform::StreamWrite(nested, content.data(), content.size());
  std::string().swap(content);
  if (!platform::StreamScratchToReading(nested)) {
    GiveUpInput(step, IDS_CANT_WRITE_OUTPUT, blob.path.c_str(), platform::StreamError(nested));
    platform::StreamDiscard(nested);
    return false;
  }
  return DecodeNestedMail(step, nested);
}

}  // namespace

bool WriteSignedMail(DecodeStep& step, const PartPlaces& places, Sink& decoded, std::string& bytes) {
  std::string content;
  CmsResult read = BlobInMemory(decoded, bytes)
                       ? CmsSignedContent(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), content)
                       : CmsResult::kDamaged;
  if (read == CmsResult::kSignedContent && decodeInput.depth < kNestedMailDepth) {
    std::string().swap(bytes);
    return DecodeSignedContent(step, places.output, content);
  }
  OutputName asItIs = places.output;
  if (!WriteContainerAsItIs(step, asItIs, decoded, bytes)) return false;
  step.partWritten = true;
  // Certificates, or a signature without its content, are a file as they
  // stand; an encrypted mail, or a blob whose mail could not be read out, is
  // said.
  if (read == CmsResult::kEncrypted) RecordWarning(IDS_ENCRYPTED, asItIs.path.c_str());
  else if (read != CmsResult::kNoContent) RecordWarning(IDS_NOT_UNPACKED, asItIs.path.c_str());
  return true;
}
