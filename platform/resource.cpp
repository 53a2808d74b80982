// The registry of resource modules, one per instance handle.
#include "platform/resource.h"

#include <vector>

#include "platform/internal/state.h"

namespace platform {

namespace {
struct Registration {
  HINSTANCE instance;
  const ResourceModule* module;
};
std::vector<Registration>& Registry() {
  static std::vector<Registration> registry;
  return registry;
}
}  // namespace

void RegisterResourceModule(HINSTANCE instance, const ResourceModule* module) {
  for (auto& r : Registry()) {
    if (r.instance == instance) {
      r.module = module;
      return;
    }
  }
  Registry().push_back({instance, module});
}

const ResourceModule* FindResourceModule(HINSTANCE instance) {
  for (const auto& r : Registry())
    if (r.instance == instance) return r.module;
  // A single registered module serves every instance: a second instance of
  // the program shares the first one's resources.
  return Registry().size() == 1 ? Registry().front().module : nullptr;
}

const DialogResource* FindDialogResource(HINSTANCE instance, const char* name) {
  const ResourceModule* m = FindResourceModule(instance);
  if (m == nullptr) return nullptr;
  for (const auto& d : m->dialogs)
    if (detail::SameName(d.name, name)) return &d;
  return nullptr;
}

const MenuResource* FindMenuResource(HINSTANCE instance, const char* name) {
  const ResourceModule* m = FindResourceModule(instance);
  if (m == nullptr) return nullptr;
  for (const auto& r : m->menus)
    if (detail::SameName(r.name, name)) return &r;
  return nullptr;
}

const IconResource* FindIconResource(HINSTANCE instance, const char* name) {
  const ResourceModule* m = FindResourceModule(instance);
  if (m == nullptr) return nullptr;
  for (const auto& r : m->icons)
    if (detail::SameName(r.name, name)) return &r;
  return nullptr;
}

}  // namespace platform
