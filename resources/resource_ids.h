// Fixed numbers of the menu commands, string-table entries and dialog
// controls, shared by the resources and the code that addresses them.
#pragma once

// Menu commands.
constexpr unsigned IDM_DECODE = 1050;
constexpr unsigned IDM_ENCODE = 1070;
constexpr unsigned IDM_EXIT = 1100;
constexpr unsigned IDM_HELP = 2010;
constexpr unsigned IDM_ABOUT = 2050;
constexpr unsigned IDM_AUTOCLOSE = 3005;
constexpr unsigned IDM_AUTODECODE = 3010;
constexpr unsigned IDM_LONGNAMES = 3015;
constexpr unsigned IDM_DIRS_DECODING = 3020;
constexpr unsigned IDM_DIRS_ENCODING = 3025;

// String table.
constexpr unsigned IDS_CANT_OPEN_OUTPUT = 1;
constexpr unsigned IDS_CANT_OPEN_INPUT = 2;
constexpr unsigned IDS_ENCODE_AS_FILTER = 3;  // the Encode As dialog's Save As filter
constexpr unsigned IDS_NO_DATA = 4;
constexpr unsigned IDS_SAVE_CANCELLED = 6;
constexpr unsigned IDS_SAVE_FILTER = 7;
constexpr unsigned IDS_ENCODE_FILTER = 8;
constexpr unsigned IDS_CANT_READ_INPUT = 9;
constexpr unsigned IDS_CANT_WRITE_OUTPUT = 10;
constexpr unsigned IDS_CANT_OVERWRITE_INPUT = 11;
constexpr unsigned IDS_DECODE_FILTER = 12;  // the Decode File dialog's Open filter
constexpr unsigned IDS_CANT_WRITE_SETTINGS = 13;
constexpr unsigned IDS_MAILS_UNREAD = 14;  // the end of a folder job: a format of two counts
constexpr unsigned IDS_NOT_UNPACKED = 15;  // said on standard error: a container written as it is
constexpr unsigned IDS_FRAGMENTS_MISSING = 16;  // said on standard error: a split message's id and missing numbers
constexpr unsigned IDS_FRAGMENTS_OVER = 17;     // said on standard error: fragments beyond the job's limits
constexpr unsigned IDS_NO_MSG_LIBRARY = 31;  // said on standard error: a .msg written as it is, no libgsf
constexpr unsigned IDS_ENCRYPTED = 18;     // said on standard error: an encrypted mail written as it is

// Controls of the Directories dialog.
constexpr int IDC_INPUT_DIR = 700;
constexpr int IDC_OUTPUT_DIR = 701;
// The two halves of the About box's web line.
constexpr int IDC_ABOUT_WEB = 5;

// The application's resources, to register for its instance handle.
namespace platform {
struct ResourceModule;
}
const platform::ResourceModule* OndrixResources();
