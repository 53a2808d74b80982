// The console host: a terminal, a pipe or a script plays the user.
//
// At rest the host reads one command a line from its input. Dialogs print
// what they show and read their answers, one line each, from the same input;
// so a script that knows which questions come gives their answers in order.
// The host only shows and asks: what an answer means (a relative name, a
// missing file, an overwrite) is decided by the layer.
#include "platform/hosts/console/console_host.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/hosts/console/console_internal.h"
#include "platform/window.h"

namespace platform {

namespace {

constexpr std::size_t kMaxAnswer = 65536;  // longer lines are cut: no path is that long
constexpr int kBarWidth = 30;
constexpr unsigned kSsTypeMask = 0x0F;

std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return std::string();
  std::size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

class ConsoleHost : public Host {
 public:
  ConsoleHost(std::FILE* in, std::FILE* out, std::FILE* err, bool interactive)
      : in_(in), out_(out), err_(err), interactive_(interactive) {}

  int ShowMessageBox(const std::string& text, const std::string& caption, UINT flags) override {
    ClearStatus();
    std::string shown = text;
    for (std::size_t i = shown.find('\n'); i != std::string::npos; i = shown.find('\n', i + 3))
      shown.replace(i, 1, "\n  ");
    std::fprintf(err_, "%s: %s\n", caption.c_str(), shown.c_str());
    UINT kind = flags & 0x0F;
    bool yesNo = kind == MB_YESNO, okCancel = kind == MB_OKCANCEL;
    if (!interactive_) return yesNo ? IDYES : IDOK;  // a script is not asked
    std::fputs(yesNo ? "[Enter: Yes, n: No] " : okCancel ? "[Enter: OK, c: Cancel] " : "[Enter] ", err_);
    std::fflush(err_);
    std::string line;
    bool got = ReadAnswer(&line);
    std::string answer = Trim(line);
    int first = answer.empty() ? 0 : std::tolower(static_cast<unsigned char>(answer[0]));
    if (yesNo) return got && first != 'n' ? IDYES : IDNO;
    if (okCancel) return got && first != 'c' ? IDOK : IDCANCEL;
    return IDOK;
  }

  FileDialogAnswer RunFileDialog(const FileDialogRequest& request) override {
    ClearStatus();
    std::string where = request.initialDir + request.proposedName;
    std::fprintf(out_, "%s: %s\n", request.title.c_str(), where.c_str());
    if (request.filterIndex >= 1 && request.filterIndex <= static_cast<int>(request.filters.size()))
      std::fprintf(out_, "  type: %s\n", request.filters[static_cast<std::size_t>(request.filterIndex - 1)].first.c_str());
    std::fprintf(out_, "  [Enter: %s, a path: that file, -: cancel]\n",
                 request.proposedName.empty() ? "cancel" : "this name");
    Prompt();
    std::string line;
    if (!ReadAnswer(&line) || line == "-") return {};
    if (Trim(line).empty()) {
      if (request.proposedName.empty()) return {};
      return {true, request.proposedName, 0};
    }
    return {true, line, 0};
  }

  void WindowShown(HWND hwnd, int) override { DrawStatus(hwnd); }
  void WindowDestroyed(HWND hwnd) override {
    if (!IsDialog(hwnd)) ClearStatus();
  }
  void WindowTitleChanged(HWND hwnd) override { DrawStatus(hwnd); }
  void WindowPainted(HWND hwnd) override { DrawStatus(hwnd); }

  void DialogOpened(HWND dialog) override { AnswerDialog(dialog); }

  void ShowHelp(const std::string& path, UINT command) override {
    if (command != HELP_INDEX) return;
    ClearStatus();
    std::ifstream file(path, std::ios::binary);
    if (!file) {
      std::fprintf(out_, "Help: %s (not found)\n", path.c_str());
      std::fflush(out_);
      return;
    }
    std::fprintf(out_, "Help: %s\n", path.c_str());
    if (interactive_) {  // a person reads it here; a script has the path
      std::ostringstream text;
      text << file.rdbuf();
      std::fputs(console::PlainText(text.str()).c_str(), out_);
    }
    std::fflush(out_);
  }

  void PollEvents(bool wait) override {
    // Polls in the middle of a job never read: the input's next lines are
    // the answers to the questions that job is going to ask.
    if (!wait) return;
    std::vector<HWND> dialogs = OpenDialogs();
    if (!dialogs.empty()) {
      AnswerDialog(dialogs.back());
      return;
    }
    HWND main = MainWindow();
    if (main == nullptr) {
      CloseEverything();
      return;
    }
    HostMenuOpening(main);  // the check marks as the menu would show them
    std::vector<MenuItemView> menu = MenuOf(main);
    if (interactive_ && !listShown_) {
      ClearStatus();
      std::fprintf(err_, "Commands (type a name or a number; end of input closes the window):\n%s",
                   console::CommandList(menu).c_str());
      listShown_ = true;
    }
    if (interactive_) {
      DrawStatus(main);
      std::fputs(" > ", err_);
      std::fflush(err_);
      statusShown_ = false;  // the answer's line end moves on
    }
    std::string line;
    if (!ReadAnswer(&line)) {
      HostClose(main);  // the end of the input is the close box
      return;
    }
    if (Trim(line).empty()) return;
    UINT id = console::MatchCommand(menu, line);
    if (id == 0) {
      ClearStatus();
      std::fprintf(err_, "Unknown command \"%s\". Commands:\n%s", Trim(line).c_str(),
                   console::CommandList(menu).c_str());
      return;
    }
    HostCommand(main, id);
  }

 private:
  // The first top-level window that takes input.
  HWND MainWindow() const {
    for (HWND h : TopLevelWindows())
      if (IsWindowEnabled(h)) return h;
    return nullptr;
  }

  // One line of input without its line end; false at the end of the input,
  // after which nothing more is read.
  bool ReadAnswer(std::string* line) {
    line->clear();
    if (inputEnded_) return false;
    std::fflush(out_);
    int c = std::getc(in_);
    if (c == EOF) {
      inputEnded_ = true;
      return false;
    }
    while (c != EOF && c != '\n') {
      if (line->size() < kMaxAnswer) line->push_back(static_cast<char>(c));
      c = std::getc(in_);
    }
    if (!line->empty() && line->back() == '\r') line->pop_back();
    statusShown_ = false;
    return true;
  }

  // The Directories dialog and the About box: the caption, then one line per
  // edit field; a dialog without one is shown and closed with OK.
  void AnswerDialog(HWND dialog) {
    ClearStatus();
    DialogView view = DialogOf(dialog);
    std::fprintf(out_, "== %s ==\n", Trim(view.caption).c_str());
    bool hasFields = false;
    for (const auto& c : view.controls) hasFields = hasFields || c.className == "EDIT";
    if (!hasFields) {
      for (const auto& c : view.controls)
        if (c.className == "STATIC" && (c.style & kSsTypeMask) != SS_ICON && !c.text.empty())
          std::fprintf(out_, "  %s\n", c.text.c_str());
      std::fflush(out_);
      HostDialogCommand(dialog, IDOK);
      return;
    }
    std::fputs("  [one line a field: Enter keeps the text, \"\" empties it, -: cancel]\n", out_);
    std::string label;
    for (const auto& c : view.controls) {
      if (c.className == "STATIC") label = c.text;
      if (c.className != "EDIT") continue;
      std::fprintf(out_, "  %s \"%s\"\n", label.c_str(), c.text.c_str());
      Prompt();
      std::string line;
      if (!ReadAnswer(&line) || line == "-") {
        HostDialogCommand(dialog, IDCANCEL);
        return;
      }
      if (line == "\"\"") HostSetControlText(c.hwnd, "");
      else if (!Trim(line).empty()) HostSetControlText(c.hwnd, line);
      label.clear();
    }
    HostDialogCommand(dialog, IDOK);
  }

  void Prompt() {
    if (interactive_) std::fputs("> ", out_);
    std::fflush(out_);
  }

  void DrawStatus(HWND hwnd) {
    if (!interactive_ || IsDialog(hwnd) || !WindowVisible(hwnd)) return;
    std::string text = console::StatusText(hwnd, kBarWidth);
    if (statusShown_ && text == lastStatus_) return;
    std::fflush(out_);
    std::fprintf(err_, "\r\033[K%s", text.c_str());
    std::fflush(err_);
    statusShown_ = true;
    lastStatus_ = text;
  }

  void ClearStatus() {
    if (!statusShown_) return;
    std::fputs("\r\033[K", err_);
    std::fflush(err_);
    statusShown_ = false;
  }

  std::FILE* in_;
  std::FILE* out_;
  std::FILE* err_;
  bool interactive_;
  bool inputEnded_ = false;
  bool listShown_ = false;
  bool statusShown_ = false;  // the terminal's current line holds the status line
  std::string lastStatus_;
};

}  // namespace

std::unique_ptr<Host> MakeConsoleHost(std::FILE* in, std::FILE* out, std::FILE* err, bool interactive) {
  return std::make_unique<ConsoleHost>(in, out, err, interactive);
}

}  // namespace platform
