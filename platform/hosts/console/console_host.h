// The console host: the window and its dialogs in a terminal, or driven by a
// script on standard input.
#pragma once

#include <cstdio>
#include <memory>

#include "platform/host.h"

namespace platform {

// How the console plays the user.
struct ConsoleMode {
  // The answers are typed at a terminal: prompts, line editing, and keys
  // that answer a message box.
  bool interactive = false;
  // A message box waits for its key (at a terminal); otherwise it is said
  // and answered with OK at once.
  bool messagesWait = false;
  // The window shows as a status line on `err`.
  bool statusLine = false;
};

// `in` null: nothing is read; every dialog is answered as at the end of
// the input.
std::unique_ptr<Host> MakeConsoleHost(std::FILE* in, std::FILE* out, std::FILE* err, const ConsoleMode& mode);
// `interactive`: standard input and standard error are a terminal (message
// boxes wait for Enter or 'c', and the window shows as a status line).
std::unique_ptr<Host> MakeConsoleHost(std::FILE* in, std::FILE* out, std::FILE* err, bool interactive);

}  // namespace platform
