// The resource tables, each defined in a file of its own.
#pragma once

#include <cstddef>

#include "platform/resource.h"

namespace resources {
extern const platform::StringResource kStrings[];
extern const std::size_t kStringCount;
extern const platform::MenuResource kMenus[];
extern const std::size_t kMenuCount;
extern const platform::DialogResource kDialogs[];
extern const std::size_t kDialogCount;
extern const platform::IconResource kIcons[];
extern const std::size_t kIconCount;
}  // namespace resources
