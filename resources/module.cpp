/*
 * Gathers the string, menu, dialog and icon tables into one static record that callers register
 * under an instance handle.
 */
#include "platform/resource.h"
#include "resources/resource_ids.h"
#include "resources/tables.h"

const platform::ResourceModule* OndrixResources() {
  static const platform::ResourceModule module{
      {resources::kStrings, resources::kStringCount},
      {resources::kMenus, resources::kMenuCount},
      {resources::kDialogs, resources::kDialogCount},
      {resources::kIcons, resources::kIconCount},
  };
  return &module;
}
