// The console host: the window and its dialogs in a terminal, or driven by a
// script on standard input.
#pragma once

#include <cstdio>
#include <memory>

#include "platform/host.h"

namespace platform {

// `interactive`: standard input and standard error are a terminal (message
// boxes wait for Enter or 'c', and the window shows as a status line).
std::unique_ptr<Host> MakeConsoleHost(std::FILE* in, std::FILE* out, std::FILE* err, bool interactive);

}  // namespace platform
