// The desktop host: the layer's windows, menus, dialogs and help on Qt 6
// Widgets. The layer holds every state and rule; this only shows it and
// hands the user's actions back through the Host* functions.
#include "platform/hosts/qt/qt_host.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <cstdio>

#include "platform/app_name.h"
#include "platform/dialog.h"
#include "platform/hosts/qt/display_probe.h"
#include "platform/hosts/qt/qt_parts.h"
#include "platform/hosts/qt/qt_widgets.h"
#include "platform/window.h"

namespace platform {

namespace {

// A wait returns after this long even when nothing happened, so a modal loop
// never sleeps through a state change that brought no desktop event.
constexpr int kWaitBoundMs = 100;

class QtHost : public Host {
 public:
  explicit QtHost(std::unique_ptr<QApplication> app);
  ~QtHost() override;

  void WindowCreated(HWND hwnd) override;
  void WindowShown(HWND hwnd, int showCommand) override;
  void WindowDestroyed(HWND hwnd) override;
  void WindowTitleChanged(HWND hwnd) override;
  void WindowPainted(HWND hwnd) override {
    if (qt::MainWindow* w = Window(hwnd)) w->client()->Refresh();
  }
  void DragAcceptChanged(HWND hwnd) override {
    if (qt::MainWindow* w = Window(hwnd)) w->RefreshDrops();
  }
  void DialogClosed(HWND dialog) override;
  void ControlTextChanged(HWND control) override {
    if (qt::TemplateDialog* d = Dialog(GetParent(control))) d->RefreshControl(control);
  }
  void FocusChanged(HWND hwnd) override;
  void ShowHelp(const std::string& path, UINT command) override;
  // A record's line goes to standard output as it is, for the program the
  // desktop's run was started by.
  void DataLine(const std::string& line) override {
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
  }
  void PollEvents(bool wait) override;

  qt::MainWindow* Window(HWND hwnd) const {
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : it->second.data();
  }
  qt::TemplateDialog* Dialog(HWND dialog) const {
    auto it = dialogs_.find(dialog);
    return it == dialogs_.end() ? nullptr : it->second.data();
  }
  qt::HelpWindow* Help() const { return help_.data(); }

 protected:
  int PresentMessageBox(const std::string& text, const std::string& caption, UINT flags) override {
    return qt::ShowMessageBox(text, caption, flags);
  }
  FileDialogAnswer PresentFileDialog(const FileDialogRequest& request) override {
    return qt::RunFileDialog(request, Window(request.owner));
  }
  void PresentDialog(HWND dialog) override;

 private:
  std::unique_ptr<QApplication> app_;  // null when the program made its own
  std::map<HWND, QPointer<qt::MainWindow>> windows_;
  std::map<HWND, QPointer<qt::TemplateDialog>> dialogs_;
  QPointer<qt::HelpWindow> help_;
  QTimer wake_;
  Host* previous_;
};

QtHost* liveHost = nullptr;

QtHost::QtHost(std::unique_ptr<QApplication> app) : app_(std::move(app)), previous_(CurrentHost()) {
  wake_.setSingleShot(true);
  liveHost = this;
  SetHost(this);
}

QtHost::~QtHost() {
  for (auto& [hwnd, dialog] : dialogs_) delete dialog.data();
  for (auto& [hwnd, window] : windows_) delete window.data();
  delete help_.data();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (liveHost == this) liveHost = nullptr;
  if (CurrentHost() == this) SetHost(previous_);
}

void QtHost::WindowCreated(HWND hwnd) {
  if (IsDialog(hwnd) || Window(hwnd) != nullptr) return;
  auto* window = new qt::MainWindow(hwnd);
  windows_[hwnd] = window;
  if (QApplication::windowIcon().isNull() && !window->windowIcon().isNull())
    QApplication::setWindowIcon(window->windowIcon());
}

void QtHost::WindowShown(HWND hwnd, int showCommand) {
  qt::MainWindow* w = Window(hwnd);
  if (w == nullptr) return;
  switch (showCommand) {
    case SW_HIDE: w->hide(); break;
    case SW_SHOWMINIMIZED: w->showMinimized(); break;
    default:
      w->show();
      w->raise();
      w->activateWindow();
  }
}

// The window goes when the layer destroys it, never on the close box alone.
void QtHost::WindowDestroyed(HWND hwnd) {
  if (auto it = windows_.find(hwnd); it != windows_.end()) {
    if (it->second) {
      it->second->hide();
      it->second->deleteLater();
    }
    windows_.erase(it);
  }
  DialogClosed(hwnd);
}

void QtHost::WindowTitleChanged(HWND hwnd) {
  if (qt::MainWindow* w = Window(hwnd)) w->RefreshTitle();
  if (qt::TemplateDialog* d = Dialog(hwnd)) d->RefreshCaption();
}

void QtHost::PresentDialog(HWND dialog) {
  if (Dialog(dialog) != nullptr) return;
  auto* widget = new qt::TemplateDialog(dialog, Window(GetParent(dialog)));
  dialogs_[dialog] = widget;
  // Shown, not run: the layer's modal loop polls until the procedure ends it.
  widget->show();
  widget->raise();
  widget->activateWindow();
  widget->FocusControl(GetFocus());
}

void QtHost::DialogClosed(HWND dialog) {
  auto it = dialogs_.find(dialog);
  if (it == dialogs_.end()) return;
  if (it->second) {
    it->second->hide();
    it->second->deleteLater();
  }
  dialogs_.erase(it);
}

void QtHost::FocusChanged(HWND hwnd) {
  for (auto& [handle, dialog] : dialogs_)
    if (dialog && dialog->FocusControl(hwnd)) return;
}

void QtHost::ShowHelp(const std::string& path, UINT command) {
  if (command == HELP_QUIT) {
    if (help_) {
      help_->hide();
      help_->deleteLater();
    }
    return;
  }
  if (!help_) help_ = new qt::HelpWindow();
  QWidget* main = nullptr;
  for (HWND hwnd : TopLevelWindows())
    if ((main = Window(hwnd)) != nullptr) break;
  help_->ShowFile(path, main);
}

void QtHost::PollEvents(bool wait) {
  if (wait) {
    if (TopLevelWindows().empty() && OpenDialogs().empty()) {
      CloseEverything();  // nothing is left on the desktop to wait for
      return;
    }
    wake_.start(kWaitBoundMs);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    wake_.stop();
  } else {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  // Outside any Qt event loop, widgets given up are deleted only when asked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

std::unique_ptr<Host> MakeQtHost(int& argc, char** argv) {
  std::unique_ptr<QApplication> app;
  if (QCoreApplication::instance() == nullptr) {
    if (!qt::DisplayOpens()) return nullptr;
    const std::string& program = ApplicationProgramName();
    if (!program.empty()) {
      QCoreApplication::setApplicationName(QString::fromStdString(program));
      QGuiApplication::setDesktopFileName(QString::fromStdString(program));
    }
    app = std::make_unique<QApplication>(argc, argv);
  } else if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    return nullptr;  // a program without widgets cannot show windows
  }
  // Windows come and go as the layer says; the last one closing ends nothing.
  QApplication::setQuitOnLastWindowClosed(false);
  return std::make_unique<QtHost>(std::move(app));
}

QMainWindow* QtWindowOf(HWND hwnd) { return liveHost ? liveHost->Window(hwnd) : nullptr; }

QWidget* QtClientOf(HWND hwnd) {
  qt::MainWindow* w = liveHost ? liveHost->Window(hwnd) : nullptr;
  return w ? w->client() : nullptr;
}

QDialog* QtDialogOf(HWND dialog) { return liveHost ? liveHost->Dialog(dialog) : nullptr; }

QWidget* QtControlOf(HWND control) {
  qt::TemplateDialog* d = liveHost ? liveHost->Dialog(GetParent(control)) : nullptr;
  return d ? d->WidgetOf(control) : nullptr;
}

QTextBrowser* QtHelpWindow() { return liveHost ? liveHost->Help() : nullptr; }

}  // namespace platform
