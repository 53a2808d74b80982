// Lines of data on standard output for the program a run's output is given
// to (a listing's records), beside or in place of the paths of the files
// written: the application makes each line, the host prints it.
#pragma once

#include <string>

namespace platform {

// Hands `line`, without its line end, to the host (Host::DataLine); nothing
// without a host.
void WriteDataLine(const std::string& line);

// Whether each file a job puts in place is told to the host by its path
// (Host::OutputInPlace): on at start. A run that tells its outputs in data
// lines of its own, which carry their paths, turns it off.
void TellOutputPaths(bool on);
bool OutputPathsTold();

}  // namespace platform
