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

namespace platform {
// True when a PeekMessage now would find nothing to give and would not ask
// the host: no posted message, no end-of-program request, no paint due, and
// a host (if any) whose poll interval has not yet passed since it was last
// asked. Only messages and polls change that, never the passing of a few
// microseconds that a job's loop takes between two such checks; a host that
// is asked at every PeekMessage (interval 0) is never idle.
bool QueueIdle();
}  // namespace platform
