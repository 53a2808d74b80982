// The one record of the decode job's state, and its two starts.
#include "decoder/decoder.h"

DecodeJob decodeJob;

void StartDecodeJob() {
  std::vector<std::uint64_t>().swap(decodeJob.pathsWritten);  // its memory too: a job may have had 100,000 parts
  decodeJob.pathsWrittenCount = 0;
  std::unordered_map<std::uint64_t, std::uint64_t>().swap(decodeJob.nextNumber);
  CloseTnefLibrary(decodeJob.tnef);
  decodeJob.mediaTypes.read = false;
  decodeJob.mediaTypes.extensions.clear();
}

void StartDecodeInput() {
  decodeJob.detectedType = 0;
  decodeJob.linesScanned = 0;
  decodeJob.nameFound = 0;
  decodeJob.nameSearchDone = 0;
  std::vector<std::string>().swap(decodeJob.boundaries);
  std::unordered_map<std::string, std::uint32_t>().swap(decodeJob.boundariesOpen);
  decodeJob.boundariesLost = 0;
  decodeJob.mbox = 0;
  decodeJob.lastLineEmpty = 1;
  decodeJob.passingOver = 0;
  decodeJob.partBody = kBodyBase64;
  decodeJob.partTnef = 0;
  decodeJob.partType.clear();
}
