/*
 * Stands in for the desktop and its user while an application runs under test. Constructing the
 * host makes it the current one, and destroying it hands the place back. Each question the
 * application asks is recorded in a public list, then takes the oldest queued answer or a fixed
 * default. PollEvents drives the rest: polls that do not wait run actions by count, waits run idle
 * actions in turn, and a wait with none left closes everything.
 */
#include "platform/hosts/scripted/scripted_host.h"

#include <cstdio>
#include <cstdlib>

#include "platform/msgbox.h"
#include "platform/window.h"

namespace platform {

ScriptedHost::ScriptedHost() : previous_(CurrentHost()) { SetHost(this); }

ScriptedHost::~ScriptedHost() {
  // A host installed later and still current keeps its place.
  if (CurrentHost() == this) SetHost(previous_);
}

void ScriptedHost::AnswerFileDialog(const std::string& path) { fileAnswers_.push_back({true, path, 0}); }
void ScriptedHost::CancelFileDialog() { fileAnswers_.push_back({false, "", 0}); }
void ScriptedHost::AnswerMessageBox(int answer) { boxAnswers_.push_back(answer); }
void ScriptedHost::OnDialog(std::function<void(HWND)> handler) { dialogHandlers_.push_back(std::move(handler)); }
// Actions given the same n run in the order they were added; one given for a count already passed
// does not run.
void ScriptedHost::AtPoll(unsigned long long n, std::function<void()> action) {
  pollActions_.emplace(n, std::move(action));
}
void ScriptedHost::WhenIdle(std::function<void()> action) { idleActions_.push_back(std::move(action)); }
// Holds a single function: a second call replaces the first.
void ScriptedHost::WhenAsked(std::function<void()> look) { asked_ = std::move(look); }

int ScriptedHost::PresentMessageBox(const std::string& text, const std::string& caption, UINT flags) {
  // Runs before the queue is read, so it can still queue the answer to this very question.
  if (asked_) asked_();
  messageBoxes.push_back({text, caption, flags, MessageBoxReason()});
  if (boxAnswers_.empty()) return (flags & 0x0F) == MB_YESNO ? IDYES : IDOK;
  int answer = boxAnswers_.front();
  boxAnswers_.pop_front();
  return answer;
}

FileDialogAnswer ScriptedHost::PresentFileDialog(const FileDialogRequest& request) {
  if (asked_) asked_();
  FileDialogCall call{};
  call.save = request.save;
  call.request = request;
  // The record outlives the call, so it keeps no pointer to the caller's structure; the values are
  // copied below.
  call.request.fields = nullptr;
  if (const OPENFILENAME* f = request.fields) {
    call.lStructSize = f->lStructSize;
    call.hwndOwner = f->hwndOwner;
    if (f->lpstrFilter != nullptr) {
      const char* p = f->lpstrFilter;
      while (p[0] != 0 || p[1] != 0) ++p;  // to the first of the two closing NULs
      // The length is explicit because the text holds NULs: "A\0*.a\0\0" stops p at 5 and copies 7
      // bytes.
      call.filter.assign(f->lpstrFilter, static_cast<std::size_t>(p - f->lpstrFilter) + 2);
    }
    call.nFilterIndex = f->nFilterIndex;
    call.file = f->lpstrFile ? f->lpstrFile : "";
    call.nMaxFile = f->nMaxFile;
    call.hasFileTitle = f->lpstrFileTitle != nullptr;
    call.nMaxFileTitle = f->nMaxFileTitle;
    call.hasInitialDir = f->lpstrInitialDir != nullptr;
    call.initialDir = f->lpstrInitialDir ? f->lpstrInitialDir : "";
    call.hasTitle = f->lpstrTitle != nullptr;
    call.title = f->lpstrTitle ? f->lpstrTitle : "";
    call.flags = f->Flags;
  }
  fileDialogs.push_back(std::move(call));
  if (fileAnswers_.empty()) return {};
  FileDialogAnswer a = fileAnswers_.front();
  fileAnswers_.pop_front();
  return a;
}

void ScriptedHost::WindowTitleChanged(HWND hwnd) {
  if (!IsDialog(hwnd)) titles.push_back(WindowTitle(hwnd));
}
void ScriptedHost::WindowPainted(HWND) { ++paints; }

void ScriptedHost::PresentDialog(HWND dialog) {
  if (asked_) asked_();
  dialogsOpened.push_back(DialogOf(dialog).templateName);
  if (dialogHandlers_.empty()) {
    HostDialogCommand(dialog, IDCANCEL);
    return;
  }
  // Taken off the queue before it runs, so a dialog opened inside the handler gets the next one.
  auto handler = std::move(dialogHandlers_.front());
  dialogHandlers_.pop_front();
  handler(dialog);
}

void ScriptedHost::ShowHelp(const std::string& path, UINT command) { helpCalls.emplace_back(path, command); }

void ScriptedHost::OutputInPlace(const std::string& path) { outputsInPlace.push_back(path); }

void ScriptedHost::PollEvents(bool wait) {
  if (!wait) {
    ++polls;
    auto range = pollActions_.equal_range(polls);
    std::vector<std::function<void()>> due;
    for (auto it = range.first; it != range.second; ++it) due.push_back(std::move(it->second));
    // Erased before any runs, as an action may poll again or add to the map.
    pollActions_.erase(range.first, range.second);
    for (auto& action : due) action();
    return;
  }
  ++waits;
  if (!idleActions_.empty()) {
    auto action = std::move(idleActions_.front());
    idleActions_.pop_front();
    // Only waits since the last idle action count towards the limit: 10000 may pass, the next
    // aborts.
    exhaustedWaits_ = 0;
    action();
    return;
  }
  scriptExhausted = true;
  // A few rounds close everything; a program still waiting after thousands
  // would make its test hang, so it ends here with a reason instead.
  if (++exhaustedWaits_ > kMaxExhaustedWaits) {
    std::fprintf(stderr, "ScriptedHost: the program still waits after the script closed everything\n");
    std::abort();
  }
  CloseEverything();  // nothing left to do: end like a user walking away
}

}  // namespace platform
