// Message boxes: the caption and text the application gives, modal, no owner.
#include <QMessageBox>

#include "platform/hosts/qt/qt_parts.h"

namespace platform::qt {

int ShowMessageBox(const std::string& text, const std::string& caption, UINT flags) {
  QMessageBox::StandardButtons buttons;
  switch (flags & 0x0F) {
    case MB_OKCANCEL: buttons = QMessageBox::Ok | QMessageBox::Cancel; break;
    case MB_YESNO: buttons = QMessageBox::Yes | QMessageBox::No; break;
    default: buttons = QMessageBox::Ok; break;
  }
  QMessageBox::Icon icon = (flags & 0xF0) == MB_ICONEXCLAMATION ? QMessageBox::Warning : QMessageBox::NoIcon;
  QMessageBox box(icon, FromLayer(caption), FromLayer(text), buttons);
  // Paths and file names are never markup.
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  // With Yes and No the box has no escape: the close box does nothing, as
  // the layer's question must be answered.
  switch (box.exec()) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return buttons & QMessageBox::Cancel ? IDCANCEL : IDOK;
  }
}

}  // namespace platform::qt
