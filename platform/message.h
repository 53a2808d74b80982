// The message queue of the application's one thread.
//
// Posted messages are served first, in order; then the end-of-program request;
// then a WM_PAINT synthesized for a window whose update region is not empty.
// GetMessage waits for the host when there is nothing to serve; PeekMessage
// never waits and, with PM_REMOVE, takes at most one message.
#pragma once

#include "platform/types.h"

// Gives 0 when the message taken is WM_QUIT, non-zero otherwise.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
