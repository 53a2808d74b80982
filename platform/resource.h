// Resources as the application defines them: string table, menus, dialog
// templates and icons. The application's resource library fills a
// ResourceModule and registers it for its instance handle; the layer's
// LoadString, LoadMenu, DialogBox and LoadIcon look their names up there.
#pragma once

#include <span>

#include "platform/types.h"

namespace platform {

struct StringResource {
  UINT id;
  const char* text;
};

// One menu item. An item with a non-empty popup is a submenu and has no id.
struct MenuItemResource {
  const char* text;  // '&' marks the access letter
  UINT id;
  std::span<const MenuItemResource> popup;
};

struct MenuResource {
  const char* name;
  std::span<const MenuItemResource> items;
};

// Control classes of a dialog template.
enum class ControlClass { kStatic, kEdit, kButton };

struct DialogControlResource {
  ControlClass controlClass;
  int id;            // -1: no id
  const char* text;  // for an icon control: the icon's resource name
  int x, y, cx, cy;  // dialog units
  DWORD style;       // WS_ and SS_/ES_/BS_ bits
};

struct DialogResource {
  const char* name;  // matched without regard to letter case
  int x, y, cx, cy;  // dialog units
  DWORD style;
  const char* caption;
  const char* fontName;
  int pointSize;
  std::span<const DialogControlResource> controls;
};

// A 16-colour icon kept as readable pixel data: each row is a text of `width`
// hexadecimal digits, one palette index per pixel.
struct IconResource {
  const char* name;  // matched without regard to letter case
  int width;
  int height;
  COLORREF palette[16];  // 0x00RRGGBB
  std::span<const char* const> rows;
};

struct ResourceModule {
  std::span<const StringResource> strings;
  std::span<const MenuResource> menus;
  std::span<const DialogResource> dialogs;
  std::span<const IconResource> icons;
};

// Makes `module` the resources of `instance`. The module must outlive its use.
void RegisterResourceModule(HINSTANCE instance, const ResourceModule* module);
const ResourceModule* FindResourceModule(HINSTANCE instance);

const DialogResource* FindDialogResource(HINSTANCE instance, const char* name);
const MenuResource* FindMenuResource(HINSTANCE instance, const char* name);
const IconResource* FindIconResource(HINSTANCE instance, const char* name);

}  // namespace platform
