// Texts between the layer (bytes) and the widgets (Unicode).
#include <QFile>

#include "platform/hosts/qt/qt_parts.h"

namespace platform::qt {

QString FromLayer(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// File names go back as the file system spells them, whatever the locale.
std::string PathToLayer(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace platform::qt
