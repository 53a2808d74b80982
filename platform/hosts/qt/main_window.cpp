// A top-level window: caption, icon, fixed size, the close box and drops.
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLayout>
#include <QMenuBar>

#include "platform/hosts/qt/qt_parts.h"

namespace platform::qt {

MainWindow::MainWindow(HWND hwnd) : hwnd_(hwnd), client_(new ClientView(hwnd, this)) {
  setObjectName(FromLayer(WindowClassName(hwnd)));
  // A caption with system menu, minimize box and close box; no sizing border
  // and no maximize box, so the size never changes.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setCentralWidget(client_);
  BuildMenus();
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  QImage icon = IconImage(WindowIcon(hwnd));
  if (!icon.isNull()) setWindowIcon(QIcon(QPixmap::fromImage(icon)));
  RefreshTitle();
  RefreshDrops();
}

void MainWindow::RefreshTitle() { setWindowTitle(FromLayer(WindowTitle(hwnd_))); }

void MainWindow::RefreshDrops() {
  bool accepts = AcceptsDrops(hwnd_);
  setAcceptDrops(accepts);
  client_->setAcceptDrops(accepts);
}

// The close box asks the layer; the window goes only when the layer destroys it.
void MainWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  HostClose(hwnd_);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) { AnswerDrag(hwnd_, event); }
void MainWindow::dragMoveEvent(QDragMoveEvent* event) { AnswerDrag(hwnd_, event); }
void MainWindow::dropEvent(QDropEvent* event) { AnswerDrop(hwnd_, event); }

}  // namespace platform::qt
