// A line on standard error that names a file: what went wrong, then the
// path, whose control characters are escaped so that a name from outside
// cannot steer the terminal.
#pragma once

#include <string>

namespace platform {

// Writes "ondrix: TEXT: PATH" and a line end; in PATH the C0 and C1
// controls, DEL and the bidirectional controls are written as escapes
// (\x1b, \u009b, \u202e).
void SayOnStandardError(const std::string& text, const std::string& path);

}  // namespace platform
