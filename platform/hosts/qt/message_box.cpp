// Message boxes: the caption and text the application gives, modal, no owner.
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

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
  QMessageBox box(icon, QString(), FromLayer(text), buttons);
  // Paths and file names are never markup.
  box.setTextFormat(Qt::PlainText);
  // The box is as wide as its caption needs (QMessageBox sizes itself from
  // its layout alone, so a spacer across the layout carries the width).
  FittedCaption fitted = FitCaption(FromLayer(caption), nullptr);
  box.setWindowTitle(fitted.text);
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    QMargins margins = grid->contentsMargins();
    int width = fitted.width - margins.left() - margins.right();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
  }
  // A question's Yes replaces a file: Enter answers No.
  if ((flags & 0x0F) == MB_YESNO) box.setDefaultButton(QMessageBox::No);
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
