// The help viewer: the help file (HTML) at its index, in a window of its own.
#include <QFileInfo>
#include <QKeyEvent>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QUrl>

#include <algorithm>
#include <iterator>

#include "platform/app_name.h"
#include "platform/hosts/qt/qt_parts.h"

namespace platform::qt {

namespace {

constexpr int kGap = 8;  // pixels between the main window and the help window
// The help window's own size, and the narrowest it is made to stand beside
// the main window rather than on it (lines of some 45 characters).
constexpr int kHelpWidth = 560, kHelpHeight = 480;
constexpr int kNarrowestBeside = 360;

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

int Overlap(const QRect& a, const QRect& b) {
  QRect both = a.intersected(b);
  return both.isEmpty() ? 0 : both.width() * both.height();
}

// `at` moved as little as it takes for `size` to lie wholly in `room`.
QPoint Inside(QPoint at, const QSize& size, const QRect& room) {
  at.setX(std::max(room.left(), std::min(at.x(), room.left() + room.width() - size.width())));
  at.setY(std::max(room.top(), std::min(at.y(), room.top() + room.height() - size.height())));
  return at;
}

}  // namespace

QMargins FrameMargins(const QWidget* window) {
  QRect frame = window->frameGeometry(), inner = window->geometry();
  return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                  frame.bottom() - inner.bottom());
}

QSize HelpFrameSize(const QRect& main, const QSize& wanted, const QRect& room) {
  QSize frame = wanted.boundedTo(room.size());
  int beside = std::max(main.left() - room.left(), room.left() + room.width() - 1 - main.right()) - kGap;
  if (beside < frame.width() && beside >= kNarrowestBeside) frame.setWidth(beside);
  return frame;
}

QPoint HelpFramePlace(const QRect& main, const QSize& frame, const QRect& room) {
  // Beside the main window in the order a reader looks: right, left, below,
  // above, each aligned with the main window's near edge; then the corners
  // of the screen, where a window too large to sit beside covers the least.
  const QPoint tries[] = {
      {main.right() + 1 + kGap, main.top()},
      {main.left() - kGap - frame.width(), main.top()},
      {main.left(), main.bottom() + 1 + kGap},
      {main.left(), main.top() - kGap - frame.height()},
      room.topLeft(),
      {room.right() + 1 - frame.width(), room.top()},
      {room.left(), room.bottom() + 1 - frame.height()},
      {room.right() + 1 - frame.width(), room.bottom() + 1 - frame.height()},
  };
  QPoint best;
  int bestOverlap = -1;
  for (std::size_t i = 0; i < std::size(tries); ++i) {
    bool beside = i < 4;
    QPoint at = Inside(tries[i], frame, room);
    // Beside means where it was meant to be: moved onto the main window, it
    // is only one more place to compare.
    if (beside && at == tries[i] && Overlap(QRect(at, frame), main) == 0) return at;
    int overlap = Overlap(QRect(at, frame), main);
    if (bestOverlap < 0 || overlap < bestOverlap) {
      best = at;
      bestOverlap = overlap;
    }
  }
  return best;
}

HelpWindow::HelpWindow() {
  setObjectName(QStringLiteral("help"));
  setOpenExternalLinks(true);
  setLineWrapMode(QTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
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

void HelpWindow::PlaceBeside(QWidget* window) {
  if (window == nullptr || !window->isVisible()) return;
  QScreen* screen = window->screen();
  if (screen == nullptr) return;
  QRect room = screen->availableGeometry();
  QMargins margins = FrameMargins(window);
  QSize frame = HelpFrameSize(window->frameGeometry(), QSize(kHelpWidth, kHelpHeight).grownBy(margins), room);
  resize(frame.shrunkBy(margins));
  move(HelpFramePlace(window->frameGeometry(), frame, room));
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
