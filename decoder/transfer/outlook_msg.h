// The files inside an Outlook .msg file (a compound file holding one
// message as [MS-OXMSG] lays it out), read from its bytes in memory: each
// attachment storage's data under its name, the attachments of an attached
// message in their turn. The message's text is no file.
#pragma once

#include <cstddef>
#include <vector>

#include "decoder/transfer/tnef.h"

// An attached message inside an attached message ... is read this deep
// (the file's own message is the first level); deeper ones are passed over.
inline constexpr int kMsgNestingLimit = 8;
// The attachments read out of one file, attached messages' included; the
// rest are passed over.
inline constexpr std::size_t kMsgAttachmentLimit = 10000;

enum class MsgResult {
  kFiles,       // `files` holds every attached file, in the storages' order
  kNoFiles,     // a message without an attached file
  kUnreadable,  // no compound file, or one that holds no message
  kNoLibrary,   // the compound-file library cannot be loaded
};

// The root storage holds a message: its property stream and a property's
// stream. A compound file that is none (a Word or Excel document, an
// installer) is kUnreadable.
//
// Each file (the TNEF record) is named by PR_ATTACH_LONG_FILENAME, else
// PR_ATTACH_FILENAME (UTF-16 or 8-bit as it stands), else nothing, and
// holds PR_ATTACH_DATA_BIN; not `whole`, and without data, when that
// stream cannot be read whole (the file cut short or damaged) or would
// take the files' bytes together beyond `size`, which no sound file's do. An attachment whose PR_ATTACH_DATA_OBJ is a
// message storage adds that message's files, not itself; one with neither
// (a reference, an OLE object) is passed over.
MsgResult MsgAttachments(const unsigned char* data, std::size_t size, std::vector<TnefFile>& files);
