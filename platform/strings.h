#pragma once

#include "platform/types.h"

// Copies string-table entry `id` of `instance` into `buffer`, cut to size - 1
// characters and terminated; gives the length copied, 0 when there is none.
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size);
