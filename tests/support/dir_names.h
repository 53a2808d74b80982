// The names in a directory, for the tests and the fuzz targets alike (the
// fuzz build has no test library, so this one routine lives in a header).
#pragma once

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

namespace testing_support {

// The names directly in `dir`, sorted; hidden names included, "." and ".."
// not. Empty when the directory cannot be read.
inline std::vector<std::string> DirectoryNames(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testing_support
