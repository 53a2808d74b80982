// The scripted host: plays the user from a script written by a test, and
// records everything the application showed.
//
// Message boxes are answered from a queue (OK, or Yes for a yes/no question,
// when it is empty), file dialogs
// from a queue (Cancel when it is empty), template dialogs by handlers that a
// test queues. Actions can be tied to the n-th poll from PeekMessage (a
// command arriving in the middle of a job) or queued for the moments the
// application waits. A wait with nothing left to do closes every window, so
// a message loop under test always ends.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/commdlg.h"
#include "platform/host.h"

namespace platform {

class ScriptedHost : public Host {
 public:
  struct MessageBoxCall {
    std::string text;
    std::string caption;
    UINT flags;
    int reason;  // the system's reason the box was given (platform::MessageBoxReason)
  };
  struct FileDialogCall {
    bool save;
    // The OPENFILENAME fields as they stood when the dialog was called.
    DWORD lStructSize;
    HWND hwndOwner;
    std::string filter;  // with its NULs, through the closing pair of NULs
    DWORD nFilterIndex;
    std::string file;  // lpstrFile's text
    DWORD nMaxFile;
    bool hasFileTitle;
    DWORD nMaxFileTitle;
    std::string initialDir;  // lpstrInitialDir's text ("" when null)
    bool hasInitialDir;
    std::string title;  // lpstrTitle's text ("" when null)
    bool hasTitle;
    DWORD flags;
    // What the layer made of them.
    FileDialogRequest request;
  };

  ScriptedHost();
  ~ScriptedHost() override;

  // ---- The script ----
  void AnswerFileDialog(const std::string& path);  // OK with this path
  void CancelFileDialog();
  void AnswerMessageBox(int answer);  // IDOK, IDCANCEL, IDYES, IDNO
  // Called when a template dialog opens; it may set texts and press buttons.
  void OnDialog(std::function<void(HWND dialog)> handler);
  // Called at the n-th poll from PeekMessage (1-based, counted by this host).
  void AtPoll(unsigned long long n, std::function<void()> action);
  // Called, one per wait, when the application waits for the user.
  void WhenIdle(std::function<void()> action);
  // Called each time the application asks the user (a message box, an Open
  // or Save As dialog, a template dialog), before the script answers.
  void WhenAsked(std::function<void()> look);

  // ---- What was shown ----
  std::vector<MessageBoxCall> messageBoxes;
  std::vector<FileDialogCall> fileDialogs;
  std::vector<std::string> dialogsOpened;  // template names
  std::vector<std::pair<std::string, UINT>> helpCalls;
  std::vector<std::string> titles;  // every title a top-level window took
  std::vector<std::string> dataLines;  // every data line, as handed over
  std::vector<std::string> outputsInPlace;  // every output put in place, by its absolute path
  unsigned long long polls = 0;     // polls from PeekMessage
  unsigned long long waits = 0;     // polls from GetMessage that may wait
  unsigned long long paints = 0;
  bool scriptExhausted = false;  // a wait found nothing left to do
  // How long the layer lets pass between two polls; 0 asks at every call.
  std::chrono::microseconds pollInterval{0};

  // ---- Host ----
  void WindowTitleChanged(HWND hwnd) override;
  void WindowPainted(HWND hwnd) override;
  void ShowHelp(const std::string& path, UINT command) override;
  void DataLine(const std::string& line) override { dataLines.push_back(line); }
  void OutputInPlace(const std::string& path) override;
  void PollEvents(bool wait) override;
  std::chrono::microseconds PollInterval() const override { return pollInterval; }

 protected:
  int PresentMessageBox(const std::string& text, const std::string& caption, UINT flags) override;
  FileDialogAnswer PresentFileDialog(const FileDialogRequest& request) override;
  void PresentDialog(HWND dialog) override;

 private:
  std::deque<FileDialogAnswer> fileAnswers_;
  std::deque<int> boxAnswers_;
  std::deque<std::function<void(HWND)>> dialogHandlers_;
  std::multimap<unsigned long long, std::function<void()>> pollActions_;
  std::deque<std::function<void()>> idleActions_;
  std::function<void()> asked_;
  static constexpr unsigned kMaxExhaustedWaits = 10000;
  unsigned exhaustedWaits_ = 0;
  Host* previous_;
};

}  // namespace platform
