// Filter lists for the file dialogs, from the string table.
#pragma once

#include "platform/api.h"

// Room for the longest filter text of the string table and its NUL.
constexpr int kFilterSize = 512;

// Loads the string-table entry `id` into `filter` (kFilterSize bytes) and
// turns each occurrence of its last character, the separator, into a NUL:
// the dialog's list of description and pattern pairs, ended by two NULs.
// False, with nothing to show, when the entry gives no text.
bool LoadFilterList(UINT id, char* filter);
