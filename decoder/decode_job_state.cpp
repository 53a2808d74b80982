// The one record of the decode job's state, and its two starts.
#include "decoder/decoder.h"

DecodeJob decodeJob;

void StartDecodeJob() {
  std::vector<std::uint64_t>().swap(decodeJob.pathsWritten);  // its memory too: a job may have had 100,000 parts
  decodeJob.pathsWrittenCount = 0;
  std::unordered_map<std::uint64_t, std::uint64_t>().swap(decodeJob.nextNumber);
}

void StartDecodeInput() {
  decodeJob.detectedType = 0;
  decodeJob.linesScanned = 0;
  decodeJob.nameFound = 0;
  decodeJob.nameSearchDone = 0;
  std::unordered_set<std::string>().swap(decodeJob.boundaries);
}
