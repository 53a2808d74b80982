// The records of a run with a list mode, each told as one line on standard
// output through the host.
#include "encoder/encoder.h"
#include "shell/shell_internal.h"

void TellPartRecords() {
  for (const PartRecord& record : TakePartRecords()) platform::WriteDataLine(RecordLine(record));
}

void EncodeAndTell(const char* path) {
  PartRecord record;
  if (EncodeFile(path, &record) && appState.listMode != kListNone) platform::WriteDataLine(RecordLine(record));
}
