// The string table: messages and file dialog filters.
#include "resources/resource_ids.h"
#include "resources/save_filters.h"
#include "resources/tables.h"

namespace resources {

// A filter text ends with its separator: the last character of the text is
// the character that splits it into description and pattern pairs.
const platform::StringResource kStrings[] = {
    {IDS_CANT_OPEN_OUTPUT, "Unable to Open Output File"},
    {IDS_CANT_OPEN_INPUT, "Unable to Open Input File"},
    {IDS_ENCODE_AS_FILTER, "Base64 Encoded Files(*.B64)|*.b64|Text Files(*.TXT)|*.txt|All Files(*.*)|*.*|"},
    {IDS_NO_DATA, "No Data to Decode"},
    {IDS_SAVE_CANCELLED, "Save Operation Cancelled"},
    {IDS_SAVE_FILTER, kSaveFilterText},
    {IDS_ENCODE_FILTER, "All Files(*.*)|*.*|"},
    {IDS_CANT_READ_INPUT, "Unable to Read Input File"},
    {IDS_CANT_WRITE_OUTPUT, "Unable to Write Output File"},
    {IDS_CANT_OVERWRITE_INPUT, "Unable to Overwrite Input File"},
    {IDS_CANT_WRITE_SETTINGS, "Unable to Write Settings File"},
    // The mails that could not be read, of all the folder's mails.
    {IDS_MAILS_UNREAD, "%u of %u mails could not be read"},
    // A container (a winmail.dat) whose files could not be read out.
    {IDS_NOT_UNPACKED, "Could not be unpacked; written as it is"},
    // A split message (message/partial) whose fragments did not all come:
    // nothing of it is written.
    {IDS_FRAGMENTS_MISSING, "Split message not decoded, fragments missing"},
    {IDS_FRAGMENTS_OVER, "Split message fragments beyond the limits passed over"},
    // An Outlook .msg file when the compound-file library cannot be loaded.
    {IDS_NO_MSG_LIBRARY, "Could not be unpacked without libgsf (libgsf-1-114); written as it is"},
    // An S/MIME mail encrypted to its recipient (enveloped-data): no key, no files.
    {IDS_ENCRYPTED, "Encrypted; written as it is"},
    // Saved mail (.eml, .mbox) decodes like a text file. The dialog opens on
    // every extension that is decoded (winmail.dat, a name and no
    // extension, among them), and All Files comes next: the mails of a
    // Maildir or MH folder have no extension.
    {IDS_DECODE_FILTER,
     "Mail and Encoded Files(*.EML;*.MBOX;*.TXT;*.B64;*.ENC;*.UUE;*.YENC;*.HQX;*.MSG;...)|"
     "*.eml;*.mbox;*.txt;*.b64;*.enc;*.ync;*.yenc;*.uue;*.uu;*.hqx;*.msg;*.p7m;*.tnef;winmail.dat|"
     "All Files(*.*)|*.*|"
     "Base64 Encoded Files(*.B64)|*.b64|Text Files(*.TXT)|*.txt|Mail Files(*.EML;*.MBOX)|*.eml;*.mbox|"
     "Outlook Files(*.MSG;*.TNEF;WINMAIL.DAT)|*.msg;*.tnef;winmail.dat|"
     "uuencode, yEnc and BinHex Files(*.UUE;*.UU;*.YENC;*.YNC;*.HQX)|*.uue;*.uu;*.yenc;*.ync;*.hqx|"},
};
const std::size_t kStringCount = sizeof kStrings / sizeof kStrings[0];

}  // namespace resources
