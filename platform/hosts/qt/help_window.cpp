// The help viewer: the help file (HTML) at its index, in a window of its own.
#include <QFileInfo>
#include <QUrl>

#include "platform/hosts/qt/qt_parts.h"

namespace platform::qt {

HelpWindow::HelpWindow() {
  setObjectName(QStringLiteral("help"));
  setOpenExternalLinks(true);
  resize(560, 480);
}

void HelpWindow::ShowFile(const std::string& path) {
  QString file = FromLayer(path);
  if (QFileInfo(file).isFile()) {
    // The file's own name says nothing of its format: it is read as HTML.
    setSource(QUrl::fromLocalFile(file), QTextDocument::HtmlResource);
  } else {
    setPlainText(QStringLiteral("Cannot find the help file ") + file + QLatin1Char('.'));
  }
  QString title = documentTitle();
  setWindowTitle(title.isEmpty() ? QStringLiteral("Ondrix Help") : title);
  show();
  raise();
  activateWindow();
}

}  // namespace platform::qt
