// BinHex 4.0 text over any bytes, read as the product's BinHex decoder reads
// it, whole and split in two at a place the input's first byte picks: both
// readings agree, the data fork given never passes the header's length, a
// file is done only with its whole data fork, and nothing at all comes out
// of a file whose header was not read.
#include <string>

#include "decoder/transfer/binhex.h"
#include "fuzz/fuzz_support.h"

namespace {

struct Reading {
  BinHexStage stage;
  std::string data;
  BinHexHeader header;
  bool headerRead;
  std::uint64_t counted;
};

Reading Read(const std::uint8_t* data, std::size_t size, std::size_t split) {
  BinHexDecoder d;
  std::string bytes;
  Sink sink = MemorySink(&bytes, std::size_t{1} << 26, false);
  std::size_t taken = BinHexText(d, data, split, sink);
  fuzzing::Require(taken <= split, "no more characters taken than given");
  if (!d.closed && d.stage != BinHexStage::kBad) BinHexText(d, data + split, size - split, sink);
  FinishMemorySink(sink);
  // The header's bytes all read (its CRC held, or the data fork's could not
  // have begun), whatever became of the file after.
  const bool headerRead = d.headUsed > 0 && d.headUsed == 22 + std::size_t{d.head[0]};
  return {d.stage, bytes, d.header, headerRead, d.dataBytes};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t split = data[0] % size;
  Reading whole = Read(data, size, 0);
  Reading halves = Read(data, size, split);
  fuzzing::Require(whole.stage == halves.stage, "a split changes nothing");
  fuzzing::Require(whole.data == halves.data, "a split gives the same bytes");
  fuzzing::Require(whole.counted == whole.data.size(), "the decoder counts the bytes given");
  fuzzing::Require(whole.headerRead || whole.data.empty(), "no data fork before its header");
  fuzzing::Require(whole.data.size() <= whole.header.dataLength, "the data fork stays within its length");
  if (whole.stage == BinHexStage::kDone)
    fuzzing::Require(whole.data.size() == whole.header.dataLength, "a file is done with its whole data fork");
  return 0;
}
