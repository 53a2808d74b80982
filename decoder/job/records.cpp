// The decode job's records, and the one place each starts.
#include "decoder/job/decode_job.h"

InputRecord decodeInput;
JobRecord decodeJob;
FolderJob folderJob;

void StartDecodeJob() {
  // Its memory too: a job may have had 100,000 parts.
  decodeJob.written = WrittenNames{};
  // The table's path is kept: tests name a small table of their own.
  std::string mediaTypesPath = decodeJob.mediaTypes.path;
  decodeJob.mediaTypes = MediaTypes{};
  decodeJob.mediaTypes.path = mediaTypesPath;
  decodeJob.outcomes.clear();
  decodeJob.records.clear();
  decodeJob.inputNamed = false;
  CloseFragmentStore(decodeJob.fragments);
}

void StartDecodeInput(Stream* in) {
  decodeInput = InputRecord{};
  StartBodyReader(decodeInput.reader, in);
}
