// Private profile (INI) files.
//
// A file name without a directory names a file in the user's configuration
// directory ($XDG_CONFIG_HOME, else ~/.config). Reading is tolerant of blank
// lines, comments (';' or '#'), letter case of section and key names and
// blanks around '='. Writing keeps every other line as it was and replaces the
// file whole, so a crash never leaves half a file.
#pragma once

#include <string>

#include "platform/types.h"

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName);
int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size,
                            LPCSTR fileName);
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

namespace platform {
// The full path that a profile file name stands for.
std::string ProfilePath(const char* fileName);
// Why the last WritePrivateProfileString that gave FALSE failed: the
// system's reason (an errno value), or 0 for a refusal of its own (a section
// or key it cannot write, a file too large to rewrite).
int ProfileWriteError();
}  // namespace platform
