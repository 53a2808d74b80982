// Icons: the layer's palette pictures as Qt images.
#include <QImage>

#include "platform/host.h"

namespace platform::qt {

QImage IconImage(HICON icon) {
  IconView view = IconPixels(icon);
  if (view.width <= 0 || view.height <= 0) return {};
  QImage image(view.width, view.height, QImage::Format_ARGB32);
  for (int y = 0; y < view.height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    // The source is packed row after row: in a 32-wide picture, x 3 of row 2 is pixel 67. The OR
    // makes it opaque whatever its top byte held.
    for (int x = 0; x < view.width; ++x)
      row[x] = 0xFF000000u | view.pixels[static_cast<std::size_t>(y) * view.width + x];
  }
  return image;
}

}  // namespace platform::qt
