#include "platform/strings.h"

#include <cstring>

#include "platform/resource.h"

int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = 0;
  const platform::ResourceModule* m = platform::FindResourceModule(instance);
  if (m == nullptr) return 0;
  for (const auto& s : m->strings) {
    if (s.id != id || s.text == nullptr) continue;
    std::size_t n = std::strlen(s.text);
    if (n > static_cast<std::size_t>(size - 1)) n = static_cast<std::size_t>(size - 1);
    std::memcpy(buffer, s.text, n);
    buffer[n] = 0;
    return static_cast<int>(n);
  }
  return 0;
}
