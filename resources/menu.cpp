// The menu "B64WIN": the main window's menu bar.
#include "resources/resource_ids.h"
#include "resources/tables.h"

namespace resources {

namespace {
using Item = platform::MenuItemResource;

// Each entry holds its text, with & before the shortcut letter, its command id and its submenu,
// empty for a plain command.
const Item kFile[] = {
    {"&Decode File", IDM_DECODE, {}},
    {"&Encode File", IDM_ENCODE, {}},
    {"E&xit", IDM_EXIT, {}},
};
const Item kDirectories[] = {
    {"Decoding", IDM_DIRS_DECODING, {}},
    {"Encoding", IDM_DIRS_ENCODING, {}},
};
// An entry that opens a submenu has id 0, and the list it names must be defined above it.
const Item kOptions[] = {
    {"&Directories", 0, kDirectories},
    {"Auto &Close", IDM_AUTOCLOSE, {}},
    {"Auto &Decode", IDM_AUTODECODE, {}},
    {"&Long Names", IDM_LONGNAMES, {}},
};
const Item kHelp[] = {
    {"&Ondrix Help", IDM_HELP, {}},
    {"&About Ondrix", IDM_ABOUT, {}},
};
const Item kBar[] = {
    {"&File", 0, kFile},
    {"&Options", 0, kOptions},
    {"&Help", 0, kHelp},
};
}  // namespace

const platform::MenuResource kMenus[] = {{"B64WIN", kBar}};
// Kept by hand: it must match the entries of kMenus.
const std::size_t kMenuCount = 1;

}  // namespace resources
