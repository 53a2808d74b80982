// The Open and Save As dialogs: the layer's request shown in Qt's own file
// dialog (the same everywhere, and drivable by tests), the answer given back
// as chosen. The layer checks the answer and asks the overwrite question.
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>

#include "platform/hosts/qt/qt_parts.h"

namespace platform::qt {

namespace {

// "Text Files(*.TXT)" with "*.txt" becomes "Text Files(*.TXT) (*.txt)": Qt
// filters by the last parenthesis, and HideNameFilterDetails shows the
// description alone, as the application wrote it.
QString NameFilter(const std::pair<std::string, std::string>& pair) {
  QString patterns = FromLayer(pair.second);
  patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
  return FromLayer(pair.first) + QStringLiteral(" (") + patterns + QLatin1Char(')');
}

}  // namespace

FileDialogAnswer RunFileDialog(const FileDialogRequest& request, QWidget* parent) {
  QFileDialog dialog(parent, FromLayer(request.title), FromLayer(request.initialDir));
  // The layer asks before replacing a file; there is no read-only box to hide.
  dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite |
                    QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(!request.save && (request.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                          : QFileDialog::AnyFile);
  QStringList filters;
  for (const auto& pair : request.filters) filters << NameFilter(pair);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    int index = request.filterIndex >= 1 && request.filterIndex <= filters.size() ? request.filterIndex : 1;
    dialog.selectNameFilter(filters[index - 1]);
  }
  if (!request.proposedName.empty()) dialog.selectFile(FromLayer(request.proposedName));
  dialog.setWindowModality(Qt::ApplicationModal);
  // Never larger than the screen's available area, frame included: at a
  // large scale factor its own size would run off the screen.
  if (QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen()) {
    QMargins margins = parent != nullptr ? FrameMargins(parent->window()) : QMargins();
    QSize room = screen->availableGeometry().size().shrunkBy(margins);
    dialog.setMaximumSize(room);
    dialog.resize(dialog.sizeHint().boundedTo(room));
  }

  FileDialogAnswer answer;
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return answer;
  answer.ok = true;
  answer.path = PathToLayer(dialog.selectedFiles().first());
  // The dialog names the chosen filter as it shows it: the description alone.
  QString chosen = dialog.selectedNameFilter();
  for (std::size_t i = 0; i < request.filters.size(); ++i) {
    if (chosen == filters[static_cast<qsizetype>(i)] || chosen == FromLayer(request.filters[i].first).trimmed()) {
      answer.filterIndex = static_cast<int>(i) + 1;
      break;
    }
  }
  return answer;
}

}  // namespace platform::qt
