// Captions shown whole: a window manager cuts a title that is wider than its
// window's title bar in the middle, and for a message box the caption is the
// only place that names the file.
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include "platform/hosts/qt/qt_parts.h"

namespace platform::qt {

namespace {

// What a title bar holds beside its text: the window's icon, its buttons and
// the margins around them, as the common window managers draw them. Generous
// on purpose: a bar a little wider than needed costs nothing, one too narrow
// cuts the caption.
constexpr int kTitleBarExtra = 160;

}  // namespace

FittedCaption FitCaption(const QString& caption, const QWidget* window) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  font.setBold(true);  // most window managers draw the active title in bold
  QFontMetrics metrics(font);
  const QScreen* screen = window != nullptr && window->screen() != nullptr ? window->screen()
                                                                         : QGuiApplication::primaryScreen();
  int room = screen != nullptr ? screen->availableGeometry().width() : 0;
  FittedCaption fitted{caption, metrics.horizontalAdvance(caption) + kTitleBarExtra};
  if (room > 0 && fitted.width > room) {
    // Too long for the screen: shortened at its start, where a path names its
    // folders, keeping the file name at its end.
    fitted.text = metrics.elidedText(caption, Qt::ElideLeft, room - kTitleBarExtra);
    fitted.width = room;
  }
  return fitted;
}

}  // namespace platform::qt
