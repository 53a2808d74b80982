// The help viewer: the help file (HTML) at its index, in a window of its own.
#include <QFileInfo>
#include <QKeyEvent>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QUrl>

#include <algorithm>

#include "platform/app_name.h"
#include "platform/hosts/qt/qt_parts.h"

namespace platform::qt {

namespace {

constexpr int kGap = 8;  // pixels between the main window and the help window

// Preformatted lines wrap like the rest: the window is narrow, and a text
// that runs past its edge cannot be read without a scroll bar.
void WrapEveryLine(QTextDocument* document) {
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    QTextBlockFormat format = block.blockFormat();
    if (!format.nonBreakableLines()) continue;
    format.setNonBreakableLines(false);
    QTextCursor(block).setBlockFormat(format);
  }
}

}  // namespace

HelpWindow::HelpWindow() {
  setObjectName(QStringLiteral("help"));
  setOpenExternalLinks(true);
  setLineWrapMode(QTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  resize(560, 480);
}

void HelpWindow::ShowFile(const std::string& path, QWidget* beside) {
  QString file = FromLayer(path);
  if (QFileInfo(file).isFile()) {
    // The file's own name says nothing of its format: it is read as HTML.
    setSource(QUrl::fromLocalFile(file), QTextDocument::HtmlResource);
    WrapEveryLine(document());
  } else {
    setPlainText(QStringLiteral("Cannot find the help file ") + file + QLatin1Char('.'));
  }
  QString title = documentTitle();
  if (title.isEmpty()) title = QString::fromStdString(ApplicationDisplayName() + " Help").trimmed();
  setWindowTitle(title);
  if (!isVisible()) PlaceBeside(beside);
  show();
  raise();
  activateWindow();
}

// To the right of the main window, or to its left when the screen has no
// room there; the window system may still place it as it likes.
void HelpWindow::PlaceBeside(QWidget* window) {
  if (window == nullptr || !window->isVisible()) return;
  QRect main = window->frameGeometry();
  QPoint at(main.right() + 1 + kGap, main.top());
  if (QScreen* screen = window->screen()) {
    QRect room = screen->availableGeometry();
    if (at.x() + width() > room.right() && main.left() - kGap - width() >= room.left())
      at.setX(main.left() - kGap - width());
    at.setX(std::max(room.left(), std::min(at.x(), room.right() - width())));
    at.setY(std::max(room.top(), std::min(at.y(), room.bottom() - height())));
  }
  move(at);
}

// Esc and Ctrl+W close the window, as they close a viewer anywhere on the
// desktop; without a window manager there is no other way.
void HelpWindow::keyPressEvent(QKeyEvent* event) {
  bool ctrlW = event->key() == Qt::Key_W && (event->modifiers() & Qt::ControlModifier);
  if (event->key() == Qt::Key_Escape || ctrlW || event->matches(QKeySequence::Close)) {
    close();
    return;
  }
  QTextBrowser::keyPressEvent(event);
}

}  // namespace platform::qt
