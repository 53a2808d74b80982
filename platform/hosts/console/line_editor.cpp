// Line editing and history at a terminal, through libedit: the command
// prompt and the dialogs' answers each keep a history of their own. The
// library (with the terminal and BSD libraries it needs) is loaded by dlopen
// at the first terminal: a run on files or pipes never maps it, and its start
// is that much shorter. Without it the host reads plain lines.
#include <dlfcn.h>
#include <histedit.h>

#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <csignal>

#include "platform/app_name.h"
#include "platform/hosts/console/console_internal.h"

namespace platform::console {

namespace {

constexpr int kHistorySize = 500;

// The library's routines the editor calls, by the names histedit.h gives them.
struct EditLibrary {
  decltype(&::el_init) init;
  decltype(&::el_end) end;
  decltype(&::el_set) set;
  decltype(&::el_get) get;
  decltype(&::el_gets) gets;
  decltype(&::el_resize) resize;
  decltype(&::history_init) historyInit;
  decltype(&::history_end) historyEnd;
  decltype(&::history) history;
};

template <typename F>
bool Find(void* handle, const char* name, F* f) {
  *f = reinterpret_cast<F>(::dlsym(handle, name));
  return *f != nullptr;
}

// Loaded once, at the first terminal; null when the library cannot be had.
const EditLibrary* LoadEditLibrary() {
  static EditLibrary lib;
  static const bool loaded = [] {
    void* handle = ::dlopen("libedit.so.2", RTLD_NOW | RTLD_LOCAL);
    return handle != nullptr && Find(handle, "el_init", &lib.init) && Find(handle, "el_end", &lib.end) &&
           Find(handle, "el_set", &lib.set) && Find(handle, "el_get", &lib.get) &&
           Find(handle, "el_gets", &lib.gets) && Find(handle, "el_resize", &lib.resize) &&
           Find(handle, "history_init", &lib.historyInit) && Find(handle, "history_end", &lib.historyEnd) &&
           Find(handle, "history", &lib.history);
  }();
  return loaded ? &lib : nullptr;
}

// libedit's own signal handling (EL_SIGNAL) resizes its buffers inside the
// SIGWINCH handler and corrupts the heap when the terminal narrows under a
// long prompt; so it is off, the size is taken before each line instead, and
// a signal that ends the program while a line is edited gives the terminal
// back its modes first, then goes to the handler it would have reached.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
int editedFd = -1;
struct termios modesBefore;
struct sigaction actionsBefore[std::size(kEndingSignals)];

void RestoreTerminal(int signal) {
  ::tcsetattr(editedFd, TCSANOW, &modesBefore);
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
    if (kEndingSignals[i] == signal) ::sigaction(signal, &actionsBefore[i], nullptr);
  ::raise(signal);
}

// While a line is edited, the signals that end the program restore the terminal.
class EndingSignalsGuard {
 public:
  explicit EndingSignalsGuard(int fd) : saved_(::tcgetattr(fd, &modesBefore) == 0) {
    if (!saved_) return;
    editedFd = fd;
    struct sigaction action {};
    action.sa_handler = RestoreTerminal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
      ::sigaction(kEndingSignals[i], &action, &actionsBefore[i]);
  }
  ~EndingSignalsGuard() {
    if (!saved_) return;
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
      ::sigaction(kEndingSignals[i], &actionsBefore[i], nullptr);
  }

 private:
  bool saved_;
};

class EditLineEditor : public LineEditor {
 public:
  EditLineEditor(const EditLibrary& lib, EditLine* el, std::FILE* in, std::FILE* out)
      : lib_(lib), el_(el), in_(in), out_(out) {
    for (History*& h : histories_) {
      h = lib_.historyInit();
      HistEvent ev;
      lib_.history(h, &ev, H_SETSIZE, kHistorySize);
      lib_.history(h, &ev, H_SETUNIQUE, 1);
    }
    lib_.set(el_, EL_CLIENTDATA, this);
    lib_.set(el_, EL_PROMPT, &EditLineEditor::PromptOf);
    lib_.set(el_, EL_EDITOR, "emacs");
    lib_.set(el_, EL_SIGNAL, 0);  // see kEndingSignals
  }
  ~EditLineEditor() override {
    lib_.end(el_);
    for (History* h : histories_) lib_.historyEnd(h);
  }

  bool Read(const std::string& prompt, Kind kind, std::string* line) override {
    line->clear();
    prompt_ = prompt;
    History* history = histories_[kind == Kind::kCommand ? 0 : 1];
    lib_.set(el_, EL_HIST, lib_.history, history);
    int count = 0;
    lib_.resize(el_);
    const char* got = nullptr;
    {
      EndingSignalsGuard guard(::fileno(in_));
      got = lib_.gets(el_, &count);
    }
    if (got == nullptr || count <= 0) {
      // The end of the input leaves the cursor behind the prompt: the line
      // is cleared so that what comes next starts on a clean one.
      std::fputs("\r\033[K", out_);
      std::fflush(out_);
      return false;
    }
    *line = std::string(got, static_cast<std::size_t>(count));
    while (!line->empty() && (line->back() == '\n' || line->back() == '\r')) line->pop_back();
    if (kind != Kind::kKey && line->find_first_not_of(" \t") != std::string::npos) {
      HistEvent ev;
      lib_.history(history, &ev, H_ENTER, line->c_str());
    }
    return true;
  }

 private:
  static char* PromptOf(EditLine* el) {
    void* self = nullptr;
    LoadEditLibrary()->get(el, EL_CLIENTDATA, &self);
    return static_cast<EditLineEditor*>(self)->prompt_.data();
  }

  const EditLibrary& lib_;
  EditLine* el_;
  std::FILE* in_;
  std::FILE* out_;
  History* histories_[2] = {nullptr, nullptr};  // commands, answers
  std::string prompt_;
};

}  // namespace

std::unique_ptr<LineEditor> MakeLineEditor(std::FILE* in, std::FILE* out) {
  if (!::isatty(::fileno(in)) || !::isatty(::fileno(out))) return nullptr;
  // The terminal's character set, so that names beyond ASCII are edited and
  // shown as characters rather than bytes.
  std::setlocale(LC_CTYPE, "");
  const EditLibrary* lib = LoadEditLibrary();
  if (lib == nullptr) return nullptr;
  EditLine* el = lib->init(ApplicationProgramName().c_str(), in, out, out);
  if (el == nullptr) return nullptr;
  return std::make_unique<EditLineEditor>(*lib, el, in, out);
}

}  // namespace platform::console
