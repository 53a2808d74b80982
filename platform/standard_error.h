// A line on standard error that names a file: what went wrong, then the
// path, whose control characters are escaped so that a name from outside
// cannot steer the terminal.
#pragma once

#include <string>

namespace platform {

// Writes "ondrix: TEXT: PATH" and a line end, with the system's reason
// after TEXT when `reason` (an errno value) is not 0: "ondrix: TEXT
// (REASON): PATH". In PATH the C0 and C1 controls, DEL and the
// bidirectional controls are written as escapes (\x1b, \u009b, \u202e).
void SayOnStandardError(const std::string& text, const std::string& path, int reason = 0);

// The system's reason `error` (an errno value) as a message carries it after
// its own text: " (No such file or directory)"; "" for 0.
std::string ReasonSuffix(int error);

}  // namespace platform
