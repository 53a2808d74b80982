// A TNEF part (Outlook's winmail.dat): its body read into memory, its
// transfer encoding decoded there, and the files inside it unpacked.
#include "decoder/base64_kernel.h"
#include "decoder/decode_parts.h"
#include "decoder/decoder.h"
#include "decoder/quoted_printable.h"
#include "core/helpers.h"

namespace {

// A winmail.dat holds what one mail carries; a body larger than this is
// not unpacked in memory but written as it is.
constexpr std::size_t kTnefBodyLimit = std::size_t{64} << 20;

std::string DecodedBase64(const std::string& raw) {
  std::string out(raw.size() / 4 * 3 + 3, '\0');
  DecodeKernelState state = StartDecodeKernel(false, 0, 0);
  DecodeSpans spans{reinterpret_cast<const unsigned char*>(raw.data()), raw.size(), true,
                    reinterpret_cast<unsigned char*>(out.data()), out.size(), ~std::uint32_t{0}};
  DecodeKernelResult r = DecodeBase64Span(state, spans);
  out.resize(r.produced);
  return out;
}

std::string DecodedQuotedPrintable(const std::string& raw) {
  std::string out(raw.size() + kQpHeldBack, '\0');
  QuotedPrintableState state;
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  QpResult r = DecodeQuotedPrintableSpan(state, reinterpret_cast<const unsigned char*>(raw.data()), raw.size(), o,
                                         out.size());
  std::size_t n = r.produced + FinishQuotedPrintable(state, o + r.produced);
  out.resize(n);
  return out;
}

}  // namespace

TnefPart UnpackTnefPart(std::vector<TnefFile>& files, std::string& decoded) {
  if (decodeJob.partBody == kBodyUuencode) return kTnefTooLarge;  // written through its own decoder
  std::string raw;
  if (!ReadRawBody(raw, kTnefBodyLimit)) return kTnefTooLarge;
  if (decodeJob.partBody == kBodyBase64) decoded = DecodedBase64(raw);
  else if (decodeJob.partBody == kBodyQuotedPrintable) decoded = DecodedQuotedPrintable(raw);
  else decoded.swap(raw);
  TnefResult r = TnefAttachments(decodeJob.tnef, reinterpret_cast<const unsigned char*>(decoded.data()), decoded.size(),
                                 files);
  return r == TnefResult::kFiles ? kTnefFiles : kTnefAsItIs;
}
