#include "platform/data_lines.h"

#include "platform/host.h"

namespace platform {

namespace {
bool outputPathsTold = true;
}  // namespace

void WriteDataLine(const std::string& line) {
  if (Host* host = CurrentHost()) host->DataLine(line);
}

void TellOutputPaths(bool on) { outputPathsTold = on; }
bool OutputPathsTold() { return outputPathsTold; }

}  // namespace platform
