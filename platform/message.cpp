// The message queue: posted messages, the end-of-program request and
// synthesized paint messages, and the polls that bring the host's events in.
#include "platform/message.h"

#include <chrono>

#include "platform/host.h"
#include "platform/internal/state.h"
#include "platform/window.h"

using namespace platform::detail;

namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point lastPoll{};
unsigned long long pollCount = 0;

bool Matches(const MSG& m, HWND hwnd, UINT lo, UINT hi) {
  if (hwnd != nullptr && m.hwnd != hwnd) return false;
  if (lo == 0 && hi == 0) return true;
  return m.message >= lo && m.message <= hi;
}

// Takes (or, without `remove`, copies) the next message the queue can serve.
bool Take(MSG* msg, HWND hwnd, UINT lo, UINT hi, bool remove) {
  Tables& s = State();
  for (auto it = s.posted.begin(); it != s.posted.end(); ++it) {
    if (!Matches(*it, hwnd, lo, hi)) continue;
    *msg = *it;
    if (remove) s.posted.erase(it);
    return true;
  }
  if (s.quitPending) {
    *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0, 0, {0, 0}};
    if (remove) s.quitPending = false;
    return true;
  }
  if (lo != 0 || hi != 0) {
    if (WM_PAINT < lo || WM_PAINT > hi) return false;
  }
  for (std::size_t i = 1; i < s.windows.size(); ++i) {
    Window& w = s.windows[i];
    if (!w.alive || !w.visible || !w.updatePending) continue;
    HWND h = HandleOf<HWND>(i);
    if (hwnd != nullptr && h != hwnd) continue;
    // A paint message stays due until the window validates its update region.
    *msg = MSG{h, WM_PAINT, 0, 0, 0, {0, 0}};
    return true;
  }
  return false;
}

void Poll(bool wait) {
  platform::Host* host = platform::CurrentHost();
  if (host != nullptr) {
    host->PollEvents(wait);
    return;
  }
  if (wait) platform::CloseEverything();  // nobody to wait for: a loop must still end
}

}  // namespace

namespace platform {
unsigned long long HostPollCount() { return pollCount; }
}  // namespace platform

BOOL GetMessage(MSG* msg, HWND hwnd, UINT lo, UINT hi) {
  bool polled = false;
  for (;;) {
    if (Take(msg, hwnd, lo, hi, true)) return msg->message != WM_QUIT;
    Poll(polled);
    polled = true;
  }
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT lo, UINT hi, UINT flags) {
  bool remove = (flags & PM_REMOVE) != 0;
  if (Take(msg, hwnd, lo, hi, remove)) return TRUE;
  platform::Host* host = platform::CurrentHost();
  if (host == nullptr) return FALSE;
  Clock::time_point now = Clock::now();
  if (now - lastPoll < host->PollInterval()) return FALSE;
  lastPoll = now;
  ++pollCount;
  host->PollEvents(false);
  return Take(msg, hwnd, lo, hi, remove) ? TRUE : FALSE;
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd != nullptr && Lookup(hwnd) == nullptr) return FALSE;
  State().posted.push_back(MSG{hwnd, message, wParam, lParam, 0, {0, 0}});
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  State().quitPending = true;
  State().quitCode = exitCode;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessage(const MSG* msg) {
  if (msg == nullptr || msg->hwnd == nullptr) return 0;
  return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}
