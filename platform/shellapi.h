// Files dropped on a window.
#pragma once

#include "platform/types.h"

void DragAcceptFiles(HWND hwnd, BOOL accept);
// With index 0xFFFFFFFF gives the number of files; otherwise copies the path
// of file `index`, cut to size - 1 characters, and gives its length.
UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size);
void DragFinish(HDROP drop);
