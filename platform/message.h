// The message queue of the application's one thread.
//
// Posted messages are served first, in order; then the end-of-program request;
// then a WM_PAINT synthesized for a window whose update region is not empty.
// GetMessage waits for the host when there is nothing to serve; PeekMessage
// never waits and, with PM_REMOVE, takes at most one message. Before it
// synthesizes a paint, PeekMessage fetches the host's pending events, asking
// the host at most once per Host::PollInterval.
#pragma once

#include "platform/types.h"

// Gives 0 when the message taken is WM_QUIT, non-zero otherwise.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
BOOL TranslateMessage(const MSG* msg);
// A dispatched WM_PAINT that leaves the update region as it found it
// validates the region, so a paint message is never given for ever.
LRESULT DispatchMessage(const MSG* msg);
