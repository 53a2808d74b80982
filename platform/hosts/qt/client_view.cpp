// The client area: shows the layer's raster unscaled, takes dropped files.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QPainter>

#include "platform/hosts/qt/qt_parts.h"

namespace platform::qt {

ClientView::ClientView(HWND hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd) {
  setObjectName(QStringLiteral("client"));
  setFixedSize(ClientWidth(hwnd), ClientHeight(hwnd));
  // Every pixel is painted from the raster: nothing to erase first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  Refresh();
}

// Copies the raster into image_, the only picture paintEvent draws, so a change in the raster
// shows only after this has run. With no pixels or an empty size the previous picture stays.
void ClientView::Refresh() {
  int w = ClientWidth(hwnd_);
  int h = ClientHeight(hwnd_);
  const COLORREF* pixels = ClientPixels(hwnd_);
  if (pixels == nullptr || w <= 0 || h <= 0) return;
  if (image_.width() != w || image_.height() != h) image_ = QImage(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    // Each row's start is asked of the QImage, which has its own line stride; the raster is packed
    // at w pixels a row.
    auto* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
    const COLORREF* from = pixels + static_cast<std::size_t>(y) * w;
    // The top byte is set to opaque and the colour bits keep their order: 0x00123456 becomes
    // 0xFF123456.
    for (int x = 0; x < w; ++x) row[x] = 0xFF000000u | from[x];
  }
  update();
}

void ClientView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (image_.isNull())
    painter.fillRect(rect(), Qt::white);
  else
    painter.drawImage(QPoint(0, 0), image_);
}

void ClientView::dragEnterEvent(QDragEnterEvent* event) { AnswerDrag(hwnd_, event); }
void ClientView::dragMoveEvent(QDragMoveEvent* event) { AnswerDrag(hwnd_, event); }
void ClientView::dropEvent(QDropEvent* event) { AnswerDrop(hwnd_, event); }

}  // namespace platform::qt
