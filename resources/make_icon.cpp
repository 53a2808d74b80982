// Build step: the application icon "B64WIN" as PNG files for the desktop's
// icon theme, one per size, scaled by whole pixels so it stays crisp.
//
// Usage: ondrix_make_icon DIR SIZE...   (writes DIR/SIZExSIZE/ondrix.png)
#include <QDir>
#include <QImage>
#include <cstdio>
#include <cstdlib>

#include "platform/hosts/qt/qt_parts.h"
#include "platform/resource.h"
#include "platform/window.h"
#include "resources/resource_ids.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s DIR SIZE...\n", argv[0]);
    return 2;
  }
  HINSTANCE instance = MakeInstanceHandle(1);
  platform::RegisterResourceModule(instance, OndrixResources());
  QImage icon = platform::qt::IconImage(LoadIcon(instance, "B64WIN"));
  if (icon.isNull()) {
    std::fprintf(stderr, "%s: no icon B64WIN in the resources\n", argv[0]);
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    int size = std::atoi(argv[i]);
    QString dir = QStringLiteral("%1/%2x%2").arg(QString::fromLocal8Bit(argv[1])).arg(size);
    QImage scaled = icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (size <= 0 || !QDir().mkpath(dir) || !scaled.save(dir + QStringLiteral("/ondrix.png"), "PNG")) {
      std::fprintf(stderr, "%s: cannot write the %s icon into %s\n", argv[0], argv[i], argv[1]);
      return 1;
    }
  }
  return 0;
}
