// The console host: a terminal, a pipe or a script plays the user.
//
// At rest the host reads one command a line from its input. Dialogs print
// what they show and read their answers, one line each, from the same input;
// so a script that knows which questions come gives their answers in order.
// The host only shows and asks: what an answer means (a relative name, a
// missing file, an overwrite) is decided by the layer.
//
// Standard output carries only the paths of the files written, or a
// listing's records, one a line, for the programs a script hands them to; everything a person reads goes to
// standard error, and every text from outside is shown escaped there.
#include "platform/hosts/console/console_host.h"

#include <cstdio>
#include <string>
#include <unistd.h>

#include "platform/hosts/console/console_internal.h"
#include "platform/msgbox.h"
#include "platform/standard_error.h"
#include "platform/text_helpers.h"
#include "platform/window.h"

namespace platform {

namespace {

using console::Escaped;
using Kind = console::LineEditor::Kind;

constexpr std::size_t kMaxAnswer = 65536;  // longer lines are cut: no path is that long
constexpr unsigned kSsTypeMask = 0x0F;
constexpr char kClearLine[] = "\r\033[K";

class ConsoleHost : public Host {
 public:
  ConsoleHost(std::FILE* in, std::FILE* out, std::FILE* err, const ConsoleMode& mode)
      : in_(in),
        out_(out),
        err_(err),
        interactive_(mode.interactive && in != nullptr),
        messagesWait_(mode.messagesWait && interactive_),
        statusLine_(mode.statusLine),
        outIsTerminal_(::isatty(::fileno(out)) != 0) {
    inputEnded_ = in_ == nullptr;
    if (interactive_ || statusLine_) console::WatchTerminalSize();
    if (interactive_) editor_ = console::MakeLineEditor(in_, err_);
  }
  ~ConsoleHost() override {
    ClearStatus();  // the shell's prompt starts on a clean line
    editor_.reset();
    if (interactive_ || statusLine_) console::StopWatchingTerminalSize();
  }

 protected:
  int PresentMessageBox(const std::string& text, const std::string& caption, UINT flags) override {
    ClearStatus();
    // A box that tells of a failed system call says the system's reason.
    std::string shown = Escaped(text + ReasonSuffix(MessageBoxReason()), true);
    for (std::size_t i = shown.find('\n'); i != std::string::npos; i = shown.find('\n', i + 3))
      shown.replace(i, 1, "\n  ");
    std::fprintf(err_, "%s: %s\n", Escaped(caption).c_str(), shown.c_str());
    UINT kind = flags & 0x0F;
    bool yesNo = kind == MB_YESNO, okCancel = kind == MB_OKCANCEL;
    // A run that asks nothing but its questions says its messages and goes on.
    if (!yesNo && !messagesWait_) return IDOK;
    // A question is answered Yes only by "y" or "yes" (any case), at a
    // terminal as in a script: its Yes replaces a file, so Enter, anything
    // else or the end of the input answers No. A box that only tells waits
    // for Enter at a terminal and reads nothing from a script.
    if (!interactive_ && !yesNo) return IDOK;
    std::string line;
    const char* prompt = !interactive_ ? ""
                         : yesNo      ? "[y: Yes, Enter: No] "
                         : okCancel   ? "[Enter: OK, c: Cancel] "
                                      : "[Enter] ";
    bool got = ReadLine(prompt, Kind::kKey, &line);
    std::string answer = got ? LowerAscii(Trim(line)) : "";
    if (yesNo) return answer == "y" || answer == "yes" ? IDYES : IDNO;
    if (okCancel) return got && (answer.empty() || answer[0] != 'c') ? IDOK : IDCANCEL;
    return IDOK;
  }

  FileDialogAnswer PresentFileDialog(const FileDialogRequest& request) override {
    ClearStatus();
    std::string where = request.initialDir + request.proposedName;
    std::fprintf(err_, "%s: %s\n", Escaped(request.title).c_str(), Escaped(where).c_str());
    // An index of 0 chose no type: a first pair shown as chosen would mislead.
    if (request.filterIndexGiven && request.filterIndex >= 1 &&
        request.filterIndex <= static_cast<int>(request.filters.size()))
      std::fprintf(err_, "  type: %s\n",
                   Escaped(request.filters[static_cast<std::size_t>(request.filterIndex - 1)].first).c_str());
    std::fprintf(err_, "  [Enter: %s, a path: that file, -: cancel]\n",
                 request.proposedName.empty() ? "cancel" : "this name");
    std::string line;
    if (!ReadLine("> ", Kind::kAnswer, &line) || line == "-") return {};
    if (Trim(line).empty()) {
      if (request.proposedName.empty()) return {};
      return {true, request.proposedName, 0};
    }
    return {true, line, 0};
  }

  void PresentDialog(HWND dialog) override { AnswerDialog(dialog); }

 public:
  bool ShowsWindows() const override { return statusLine_; }  // the status line is drawn on a terminal alone
  void WindowShown(HWND hwnd, int) override { DrawStatus(hwnd); }
  void WindowDestroyed(HWND hwnd) override {
    if (!IsDialog(hwnd)) ClearStatus();
  }
  void WindowTitleChanged(HWND hwnd) override { DrawStatus(hwnd); }
  void WindowPainted(HWND hwnd) override { DrawStatus(hwnd); }

  // The only text on standard output. A program reads it as it is; a
  // person at a terminal sees it escaped, as every text from outside. A path
  // holding a line feed is escaped for programs too: read raw, it would be
  // two lines, the second naming a file that was not written.
  void OutputInPlace(const std::string& path) override { PutOutputLine(ShownOnOutput(path)); }

  // A record's line: each field between the tabs shown as a path is.
  void DataLine(const std::string& line) override {
    std::string shown;
    for (std::size_t start = 0;;) {
      std::size_t tab = line.find('\t', start);
      shown += ShownOnOutput(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos) break;
      shown += '\t';
      start = tab + 1;
    }
    PutOutputLine(shown);
  }

  void ShowHelp(const std::string& path, UINT command) override {
    if (command != HELP_INDEX) return;
    ClearStatus();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
      std::fprintf(err_, "Help: %s (not found)\n", Escaped(path).c_str());
      return;
    }
    std::fprintf(err_, "Help: %s\n", Escaped(path).c_str());
    if (interactive_) {  // a person reads it here; a script has the path
      std::string text;
      char chunk[8192];
      for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, n);
      std::fclose(file);
      ShowLong(Escaped(console::PlainText(text), true));
      return;
    }
    std::fclose(file);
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
    ReportOption(menu);
    if (interactive_ && !listShown_) {
      ClearStatus();
      std::fprintf(err_, "Commands (type a name or a number; end of input closes the window):\n%s",
                   Escaped(console::CommandList(menu), true).c_str());
      listShown_ = true;
    }
    std::string prompt;
    if (interactive_) {
      // A third of the line stays free for what the user types.
      prompt = StatusFor(main, 3 + console::TerminalColumns(err_) / 3) + " > ";
      ClearStatus();
    }
    std::string line;
    if (!ReadLine(prompt, Kind::kCommand, &line)) {
      HostClose(main);  // the end of the input is the close box
      return;
    }
    std::string typed = Trim(line);
    if (typed.empty()) return;
    if (typed == "?" || LowerAscii(typed) == "help") {
      ShowLong("Commands:\n" + Escaped(console::CommandList(menu), true));
      return;
    }
    UINT id = console::MatchCommand(menu, line);
    if (id == 0) {
      std::fprintf(err_, "Unknown command \"%s\". Commands:\n%s", Escaped(typed).c_str(),
                   Escaped(console::CommandList(menu), true).c_str());
      return;
    }
    const MenuItemView* item = console::FindItem(menu, id);
    if (item != nullptr && item->checkable) optionChosen_ = id;
    messagesBeforeOption_ = MessageBoxesShown();
    HostCommand(main, id);
  }

 private:
  // The first top-level window that takes input.
  HWND MainWindow() const {
    for (HWND h : TopLevelWindows())
      if (IsWindowEnabled(h)) return h;
    return nullptr;
  }

  // A text a person reads at length (escaped already): at a terminal through
  // the pager, its lines fitted to the terminal's width short of the last
  // column; a script has it as it is.
  void ShowLong(const std::string& text) {
    if (!interactive_) {
      std::fputs(text.c_str(), err_);
      return;
    }
    ClearStatus();
    int columns = console::TerminalColumns(err_);
    console::ShowPaged(console::WrappedToColumns(text, columns - 1), err_);
  }

  // An option chosen since the last poll: its name and the state its check
  // mark shows now that the command has run. A command that showed a message
  // (the settings file could not be written) changed nothing to report.
  void ReportOption(const std::vector<MenuItemView>& menu) {
    if (optionChosen_ == 0) return;
    const MenuItemView* item = console::FindItem(menu, optionChosen_);
    optionChosen_ = 0;
    if (item == nullptr || MessageBoxesShown() != messagesBeforeOption_) return;
    std::fprintf(err_, "%s: %s\n", Escaped(console::ItemName(*item)).c_str(), item->checked ? "on" : "off");
  }

  // One line of input without its line end; false at the end of the input,
  // after which nothing more is read. At a terminal the line is edited after
  // `prompt`; a script is shown no prompt.
  bool ReadLine(const std::string& prompt, Kind kind, std::string* line) {
    line->clear();
    if (inputEnded_) return false;
    statusShown_ = false;
    bool got = editor_ ? editor_->Read(prompt, kind, line) : ReadPlain(prompt, line);
    if (line->size() > kMaxAnswer) line->resize(kMaxAnswer);
    if (!got) inputEnded_ = true;
    return got;
  }

  bool ReadPlain(const std::string& prompt, std::string* line) {
    if (interactive_ && !prompt.empty()) std::fputs(prompt.c_str(), err_);
    int c = std::getc(in_);
    if (c == EOF) {
      if (interactive_) std::fputs(kClearLine, err_);
      return false;
    }
    while (c != EOF && c != '\n') {
      if (line->size() < kMaxAnswer) line->push_back(static_cast<char>(c));
      c = std::getc(in_);
    }
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return true;
  }

  // The Directories dialog and the About box: the caption, then one line per
  // edit field; a dialog without one is shown and closed with OK.
  void AnswerDialog(HWND dialog) {
    ClearStatus();
    DialogView view = DialogOf(dialog);
    std::fprintf(err_, "== %s ==\n", Escaped(Trim(view.caption)).c_str());
    bool hasFields = false;
    for (const auto& c : view.controls) hasFields = hasFields || c.className == "EDIT";
    if (!hasFields) {
      for (const auto& c : view.controls)
        if (c.className == "STATIC" && (c.style & kSsTypeMask) != SS_ICON && !c.text.empty())
          std::fprintf(err_, "  %s\n", Escaped(c.text).c_str());
      HostDialogCommand(dialog, IDOK);
      return;
    }
    std::fputs("  [one line a field: Enter keeps the text, \"\" empties it, -: cancel]\n", err_);
    std::string label;
    for (const auto& c : view.controls) {
      if (c.className == "STATIC") label = c.text;
      if (c.className != "EDIT") continue;
      std::fprintf(err_, "  %s \"%s\"\n", Escaped(label).c_str(), Escaped(c.text).c_str());
      std::string line;
      if (!ReadLine("> ", Kind::kAnswer, &line) || line == "-") {
        HostDialogCommand(dialog, IDCANCEL);
        return;
      }
      if (line == "\"\"") HostSetControlText(c.hwnd, "");
      else if (!Trim(line).empty()) HostSetControlText(c.hwnd, line);
      label.clear();
    }
    HostDialogCommand(dialog, IDOK);
  }

  // A text from outside as standard output carries it: raw for a program,
  // escaped at a terminal and wherever it holds a line feed.
  std::string ShownOnOutput(const std::string& text) const {
    bool escaped = outIsTerminal_ || text.find('\n') != std::string::npos;
    return escaped ? Escaped(text) : text;
  }

  // One line on standard output, out of the status line's way.
  void PutOutputLine(const std::string& shown) {
    bool status = LeaveStatusFor(out_);
    std::fprintf(out_, "%s\n", shown.c_str());
    std::fflush(out_);
    if (status) RedrawStatus();
  }

  // The status line of `hwnd` with `reserve` columns left free; it never
  // reaches the last column, where a terminal would wrap.
  std::string StatusFor(HWND hwnd, int reserve) {
    int columns = console::TerminalColumns(err_);
    if (columns <= 0) return console::StatusText(hwnd, 0);
    int room = columns - 1 - reserve;
    return console::StatusText(hwnd, room > 0 ? room : 0);
  }

  void DrawStatus(HWND hwnd) {
    if (!statusLine_ || IsDialog(hwnd) || !WindowVisible(hwnd)) return;
    std::string text = StatusFor(hwnd, 0);
    if (statusShown_ && text == lastStatus_) return;
    std::fprintf(err_, "%s%s", kClearLine, text.c_str());
    std::fflush(err_);
    statusShown_ = true;
    lastStatus_ = text;
  }

  // Clears the status line when `stream` writes on its terminal, so that what
  // it writes starts a line of its own; true when the line was shown.
  bool LeaveStatusFor(std::FILE* stream) {
    if (!statusShown_ || !console::SameTerminal(stream, err_)) return false;
    ClearStatus();
    return true;
  }

  // The status line as last drawn, on the line below what was written.
  void RedrawStatus() {
    std::fprintf(err_, "%s%s", kClearLine, lastStatus_.c_str());
    std::fflush(err_);
    statusShown_ = true;
  }

  void ClearStatus() {
    if (!statusShown_) return;
    std::fputs(kClearLine, err_);
    std::fflush(err_);
    statusShown_ = false;
  }

  unsigned long messagesBeforeOption_ = 0;
  std::FILE* in_;
  std::FILE* out_;
  std::FILE* err_;
  bool interactive_;
  bool messagesWait_;
  bool statusLine_;
  // Asked once, not per path line: what the output is given to stays for
  // the run, and a job of many parts prints many lines.
  bool outIsTerminal_;
  std::unique_ptr<console::LineEditor> editor_;  // at a terminal that can be edited on
  bool inputEnded_ = false;
  bool listShown_ = false;
  bool statusShown_ = false;  // the terminal's current line holds the status line
  std::string lastStatus_;
  UINT optionChosen_ = 0;  // an option whose new state is to be told
};

}  // namespace

std::unique_ptr<Host> MakeConsoleHost(std::FILE* in, std::FILE* out, std::FILE* err, const ConsoleMode& mode) {
  return std::make_unique<ConsoleHost>(in, out, err, mode);
}

std::unique_ptr<Host> MakeConsoleHost(std::FILE* in, std::FILE* out, std::FILE* err, bool interactive) {
  return MakeConsoleHost(in, out, err, ConsoleMode{interactive, interactive, interactive});
}

}  // namespace platform
