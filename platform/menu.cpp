// Menus built from menu resources, and their check marks.
#include "platform/menu.h"

#include "platform/internal/state.h"

using namespace platform::detail;

namespace platform::detail {

MenuEntry* LookupMenu(HMENU menu) {
  auto& menus = State().menus;
  std::size_t i = IndexOf(menu);
  if (i == 0 || i >= menus.size() || !menus[i].alive) return nullptr;
  return &menus[i];
}

HMENU BuildMenu(const MenuResource& resource) {
  struct Builder {
    static HMENU Build(std::span<const platform::MenuItemResource> items) {
      auto& menus = State().menus;
      menus.emplace_back();
      std::size_t index = menus.size() - 1;
      menus[index].alive = true;
      for (const auto& item : items) {
        MenuEntry::Item entry;
        entry.text = item.text ? item.text : "";
        entry.id = item.id;
        if (!item.popup.empty()) entry.popup = Build(item.popup);
        menus[index].items.push_back(entry);
      }
      return HandleOf<HMENU>(index);
    }
  };
  return Builder::Build(resource.items);
}

void FreeMenu(HMENU menu) {
  MenuEntry* m = LookupMenu(menu);
  if (m == nullptr) return;
  m->alive = false;
  for (const auto& item : m->items) FreeMenu(item.popup);
  m->items.clear();
}

}  // namespace platform::detail

namespace {

MenuEntry::Item* FindItem(HMENU menu, UINT idOrPosition, UINT flags) {
  MenuEntry* m = LookupMenu(menu);
  if (m == nullptr) return nullptr;
  if (flags & MF_BYPOSITION) return idOrPosition < m->items.size() ? &m->items[idOrPosition] : nullptr;
  for (auto& item : m->items) {
    if (item.popup == nullptr && item.id == idOrPosition) return &item;
    if (item.popup != nullptr)
      if (MenuEntry::Item* inner = FindItem(item.popup, idOrPosition, flags)) return inner;
  }
  return nullptr;
}

}  // namespace

HMENU LoadMenu(HINSTANCE instance, LPCSTR name) {
  const platform::MenuResource* r = platform::FindMenuResource(instance, name);
  return r ? BuildMenu(*r) : nullptr;
}

HMENU GetMenu(HWND hwnd) {
  Window* w = Lookup(hwnd);
  return w ? w->menu : nullptr;
}

DWORD CheckMenuItem(HMENU menu, UINT idOrPosition, UINT flags) {
  MenuEntry::Item* item = FindItem(menu, idOrPosition, flags);
  if (item == nullptr) return static_cast<DWORD>(-1);
  DWORD old = item->checked ? MF_CHECKED : MF_UNCHECKED;
  item->checked = (flags & MF_CHECKED) != 0;
  item->checkable = true;
  return old;
}

UINT GetMenuState(HMENU menu, UINT idOrPosition, UINT flags) {
  MenuEntry::Item* item = FindItem(menu, idOrPosition, flags);
  if (item == nullptr) return static_cast<UINT>(-1);
  return item->checked ? MF_CHECKED : MF_UNCHECKED;
}
