// The layer tests' own resources, registered for the fixture's instance: two
// dialog templates with the control kinds the dialog tests need, a menu
// bar with a submenu, an icon and a string table. They stand in for any
// application's; the layer knows none of their names.
#pragma once

#include "platform/resource.h"

namespace layer_test {

// "NOTICE": a caption, an icon control, two lines of text and OK.
constexpr char kNoticeDialog[] = "NOTICE";
// "FIELDS": two edit fields, each after its label, then OK and Cancel.
constexpr char kFieldsDialog[] = "FIELDS";
constexpr int kFirstField = 700;
constexpr int kSecondField = 701;

// The main window's menu: Job (Start, Pause, Exit), View (a Sizes submenu
// with Small and Large, then Grid, Ruler, Wrap) and Help (Index, About).
constexpr char kMenuName[] = "PROBEMENU";
constexpr unsigned kCmdStart = 101;
constexpr unsigned kCmdPause = 102;
constexpr unsigned kCmdExit = 103;
constexpr unsigned kCmdSmall = 201;
constexpr unsigned kCmdLarge = 202;
constexpr unsigned kCmdGrid = 203;
constexpr unsigned kCmdRuler = 204;
constexpr unsigned kCmdWrap = 205;
constexpr unsigned kCmdIndex = 301;
constexpr unsigned kCmdAbout = 302;

// 32 x 32: a white frame round a black field crossed by a red diagonal.
constexpr char kIconName[] = "PROBEICON";

// The one entry of the string table.
constexpr unsigned kStringId = 4;

const platform::ResourceModule* LayerResources();

}  // namespace layer_test
