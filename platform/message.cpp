// The message queue: posted messages, the end-of-program request and
// synthesized paint messages, and the polls that bring the host's events in.
#include "platform/message.h"

#include <chrono>
#include <ctime>

#include "platform/host.h"
#include "platform/testing.h"
#include "platform/internal/state.h"
#include "platform/internal/unnamed_reserve.h"
#include "platform/window.h"

using namespace platform::detail;

namespace {

bool Matches(const MSG& m, HWND hwnd, UINT lo, UINT hi) {
  if (hwnd != nullptr && m.hwnd != hwnd) return false;
  if (lo == 0 && hi == 0) return true;
  return m.message >= lo && m.message <= hi;
}

// Takes (or, without `remove`, copies) the first posted message that matches,
// or else the end-of-program request, which no filter holds back.
bool TakePosted(MSG* msg, HWND hwnd, UINT lo, UINT hi, bool remove) {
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
  return false;
}

// A paint message for a visible window whose update region is not empty. It
// is never removed: it stays due until the window validates its region.
bool TakePaint(MSG* msg, HWND hwnd, UINT lo, UINT hi) {
  if ((lo != 0 || hi != 0) && (WM_PAINT < lo || WM_PAINT > hi)) return false;
  auto& due = State().needPaint;
  for (auto it = due.begin(); it != due.end();) {
    Window* w = Lookup(*it);
    if (w == nullptr || !w->updatePending) {
      it = due.erase(it);
      continue;
    }
    if (w->visible && (hwnd == nullptr || *it == hwnd)) {
      *msg = MSG{*it, WM_PAINT, 0, 0, 0, {0, 0}};
      return true;
    }
    ++it;
  }
  return false;
}

// Waits for the host's next events. With no host there is nobody to wait
// for, and the loop that waits must still end.
void Wait() {
  platform::ReleaseReservedUnnamedFiles();
  if (platform::Host* host = platform::CurrentHost())
    host->PollEvents(true);
  else
    platform::CloseEverything();
}

// The coarse monotonic clock: read without a system call, in a few
// nanoseconds, to the kernel's tick (a few milliseconds). The precise clock
// cost a sixth of a whole job, read at every pump.
std::chrono::nanoseconds CoarseNow() {
  timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

// Asks the host for its pending events when its poll interval has passed
// since the last time. A poll of a real host costs about a microsecond and
// PeekMessage runs every 100 bytes of a job, so the layer asks at most every
// few milliseconds.
bool PollIfDue() {
  platform::Host* host = platform::CurrentHost();
  if (host == nullptr) return false;
  Tables& s = State();
  std::chrono::microseconds interval = host->PollInterval();
  std::chrono::nanoseconds now = interval.count() > 0 ? CoarseNow() : std::chrono::nanoseconds(0);
  if (s.pollCount != 0 && now - s.lastPoll < interval) return false;
  s.lastPoll = now;
  ++s.pollCount;
  host->PollEvents(false);
  return true;
}

}  // namespace

namespace platform {
unsigned long long HostPollCount() { return State().pollCount; }

bool QueueIdle() {
  Tables& s = State();
  if (!s.posted.empty() || s.quitPending) return false;
  for (HWND hwnd : s.needPaint) {
    Window* w = Lookup(hwnd);
    if (w != nullptr && w->updatePending && w->visible) return false;
  }
  Host* host = CurrentHost();
  if (host == nullptr) return true;
  std::chrono::microseconds interval = host->PollInterval();
  return interval.count() > 0 && s.pollCount != 0 && CoarseNow() - s.lastPoll < interval;
}
}  // namespace platform

BOOL GetMessage(MSG* msg, HWND hwnd, UINT lo, UINT hi) {
  for (;;) {
    if (TakePosted(msg, hwnd, lo, hi, true) || TakePaint(msg, hwnd, lo, hi)) return msg->message != WM_QUIT;
    Wait();
  }
}

// The host's pending events count as waiting messages: they are fetched
// before a paint is synthesized, so a window that needs painting at every
// pump cannot keep a command from arriving in the middle of a job.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT lo, UINT hi, UINT flags) {
  bool remove = (flags & PM_REMOVE) != 0;
  if (TakePosted(msg, hwnd, lo, hi, remove)) return TRUE;
  if (PollIfDue() && TakePosted(msg, hwnd, lo, hi, remove)) return TRUE;
  return TakePaint(msg, hwnd, lo, hi) ? TRUE : FALSE;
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
  if (msg->message == WM_PAINT) return DeliverPaint(msg->hwnd);
  return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}
