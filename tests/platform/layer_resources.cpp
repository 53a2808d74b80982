/*
 * Holds the resources the layer's tests run on, as constant tables: two dialogs, a menu, an icon
 * and a string. They are built from the inside out, controls before dialogs and popups before the
 * bar, because each outer entry names an inner array. LayerResources ties them into one module,
 * which the test fixture passes to the layer at construction.
 */
#include "tests/platform/layer_resources.h"

#include "platform/types.h"

namespace layer_test {

namespace {
using platform::ControlClass;
using Control = platform::DialogControlResource;
using Item = platform::MenuItemResource;

// DS_SETFONT goes with the typeface and size that both dialogs give.
constexpr DWORD kDialogStyle = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;

// For the SS_ICON control the text is the name of an icon in kIcons, not a caption. Everything is
// centred in the 150-unit width: the icon at 67 + 16/2 = 75, the button at 59 + 32/2 = 75.
const Control kNoticeControls[] = {
    {ControlClass::kStatic, -1, kIconName, 67, 8, 16, 21, SS_ICON},
    {ControlClass::kStatic, -1, "Probe Version 2", 0, 34, 150, 8, SS_CENTER | WS_GROUP},
    {ControlClass::kStatic, -1, "A window of the layer's tests", 0, 46, 150, 8, SS_CENTER | WS_GROUP},
    {ControlClass::kButton, IDOK, "OK", 59, 62, 32, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
};

// The labels take no tab stop, so the first tab stop is the first field.
const Control kFieldsControls[] = {
    {ControlClass::kStatic, -1, "First:", 10, 4, 100, 10, SS_LEFT | WS_GROUP},
    {ControlClass::kEdit, kFirstField, "", 10, 16, 140, 12, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {ControlClass::kStatic, -1, "Second:", 10, 32, 100, 10, SS_LEFT | WS_GROUP},
    {ControlClass::kEdit, kSecondField, "", 10, 44, 140, 12, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {ControlClass::kButton, IDOK, "OK", 20, 64, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {ControlClass::kButton, IDCANCEL, "Cancel", 90, 64, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};

const platform::DialogResource kDialogs[] = {
    {kNoticeDialog, 20, 20, 150, 84, kDialogStyle, "About the Probe", "Courier", 10, kNoticeControls},
    {kFieldsDialog, 10, 30, 160, 84, kDialogStyle, "Fields", "MS Sans Serif", 8, kFieldsControls},
};

// The '&' marks the letter that picks the item, so "E&xit" answers to x. Empty braces mean the
// item opens no popup and stands for a command.
const Item kJob[] = {{"&Start", kCmdStart, {}}, {"&Pause", kCmdPause, {}}, {"E&xit", kCmdExit, {}}};
const Item kSizes[] = {{"Small", kCmdSmall, {}}, {"Large", kCmdLarge, {}}};
// Sizes has the id 0 because it opens a popup and is no command itself.
const Item kView[] = {
    {"&Sizes", 0, kSizes}, {"&Grid", kCmdGrid, {}}, {"&Ruler", kCmdRuler, {}}, {"&Wrap", kCmdWrap, {}}};
const Item kHelp[] = {{"&Index", kCmdIndex, {}}, {"&About", kCmdAbout, {}}};
const Item kBar[] = {{"&Job", 0, kJob}, {"&View", 0, kView}, {"&Help", 0, kHelp}};
// The fixture's window class asks for its menu by this same name, so the two must agree.
const platform::MenuResource kMenus[] = {{kMenuName, kBar}};

// The top row is written in lower-case digits, the bottom one in upper case.
const char* const kIconRows[] = {
    "ffffffffffffffffffffffffffffffff",
    "F100000000000000000000000000000F",
    "F010000000000000000000000000000F",
    "F001000000000000000000000000000F",
    "F000100000000000000000000000000F",
    "F000010000000000000000000000000F",
    "F000001000000000000000000000000F",
    "F000000100000000000000000000000F",
    "F000000010000000000000000000000F",
    "F000000001000000000000000000000F",
    "F000000000100000000000000000000F",
    "F000000000010000000000000000000F",
    "F000000000001000000000000000000F",
    "F000000000000100000000000000000F",
    "F000000000000010000000000000000F",
    "F000000000000001000000000000000F",
    "F000000000000000100000000000000F",
    "F000000000000000010000000000000F",
    "F000000000000000001000000000000F",
    "F000000000000000000100000000000F",
    "F000000000000000000010000000000F",
    "F000000000000000000001000000000F",
    "F000000000000000000000100000000F",
    "F000000000000000000000010000000F",
    "F000000000000000000000001000000F",
    "F000000000000000000000000100000F",
    "F000000000000000000000000010000F",
    "F000000000000000000000000001000F",
    "F000000000000000000000000000100F",
    "F000000000000000000000000000010F",
    "F000000000000000000000000000001F",
    "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
};
// The rows use only the digits 0, 1 and F, and those are the colour entries given a place here:
// the first, the second and the last of 16. The size must match the 32 rows of 32 digits.
const platform::IconResource kIcons[] = {
    {kIconName, 32, 32, {0x000000, 0xFF0000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFF}, kIconRows},
};

const platform::StringResource kStrings[] = {{kStringId, "The probe's own text"}};
}  // namespace

// The module is built on the first call and lasts until the program ends, so callers may keep the
// pointer and must not free it.
const platform::ResourceModule* LayerResources() {
  static const platform::ResourceModule module{kStrings, kMenus, kDialogs, kIcons};
  return &module;
}

}  // namespace layer_test
