// The application's names, as the application hands them to the layer at
// start-up, before it makes a host: the layer shows and files things under
// them but holds no name of its own.
#pragma once

#include <string>

namespace platform {

// `display` is shown to people ("Ondrix": a help window's title); `program`
// names the application's files and its place on the desktop ("ondrix": the
// temporary files of a safe write, the desktop entry, the line editor's
// settings). Either may be empty, as it is until the application sets it.
void SetApplicationName(const char* display, const char* program);
const std::string& ApplicationDisplayName();
const std::string& ApplicationProgramName();

}  // namespace platform
