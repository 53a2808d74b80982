// The dialog templates "DIR" and "ABOUTBOX". Positions and sizes are in
// dialog units of the template's font.
#include "resources/resource_ids.h"
#include "resources/tables.h"

namespace resources {

namespace {
using platform::ControlClass;
using Control = platform::DialogControlResource;

constexpr DWORD kDialogStyle = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;

const Control kDirControls[] = {
    {ControlClass::kStatic, -1, "Input Directory:", 12, 3, 109, 10, SS_LEFT | WS_GROUP},
    {ControlClass::kEdit, IDC_INPUT_DIR, "", 11, 16, 141, 12, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {ControlClass::kStatic, -1, "Output Directory:", 11, 33, 85, 9, SS_LEFT | WS_GROUP},
    {ControlClass::kEdit, IDC_OUTPUT_DIR, "", 11, 45, 141, 12, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {ControlClass::kButton, IDOK, "&OK", 20, 67, 52, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {ControlClass::kButton, IDCANCEL, "Cancel", 91, 67, 52, 14, BS_PUSHBUTTON | WS_TABSTOP},
};

// The maker's lines are the project's own: its name, a contact line and its
// web address, split over two lines as the template has room for.
const Control kAboutControls[] = {
    {ControlClass::kStatic, -1, "ondico", 62, 10, 16, 21, SS_ICON},
    {ControlClass::kStatic, -1, "Ondrix Version 1.5", 0, 35, 144, 8, SS_CENTER | WS_GROUP},
    {ControlClass::kStatic, -1, "The Ondrix project", 0, 44, 144, 8, SS_CENTER | WS_GROUP},
    {ControlClass::kStatic, -1, "Contact: ondrix@users.noreply.example", 0, 56, 144, 8, SS_CENTER | WS_GROUP},
    {ControlClass::kStatic, IDC_ABOUT_WEB, "https://ondrix.example", 0, 67, 144, 8, SS_CENTER | WS_GROUP},
    {ControlClass::kStatic, IDC_ABOUT_WEB, "/help/index.html", 36, 75, 90, 8, SS_CENTER | WS_GROUP},
    {ControlClass::kButton, IDOK, "OK", 56, 90, 32, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
};
}  // namespace

const platform::DialogResource kDialogs[] = {
    {"DIR", 10, 35, 167, 86, kDialogStyle, " ", "MS Sans Serif", 8, kDirControls},
    {"ABOUTBOX", 22, 17, 144, 110, kDialogStyle, "ABOUT Ondrix", "MS Sans Serif", 9, kAboutControls},
};
const std::size_t kDialogCount = 2;

}  // namespace resources
