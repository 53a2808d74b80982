// Whether the desktop can be opened, learnt without risking this process.
#pragma once

namespace platform::qt {

// Qt ends a process whose display cannot be opened; the probe opens it in a
// child process first. Platforms that need no display always open.
bool DisplayOpens();

}  // namespace platform::qt
