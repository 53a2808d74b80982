// Where the help window goes beside the main window, frames counted, on a
// large and on a small screen: beside it where there is room, else covering
// as little of it as it can, always wholly on the screen.
#include <QTest>

#include "platform/hosts/qt/qt_parts.h"

namespace {

int Overlap(const QRect& a, const QRect& b) {
  QRect both = a.intersected(b);
  return both.isEmpty() ? 0 : both.width() * both.height();
}

}  // namespace

class HelpPlaceTest : public QObject {
  Q_OBJECT

 private slots:
  void placesTheFrame_data() {
    QTest::addColumn<QRect>("room");   // the screen's available area
    QTest::addColumn<QRect>("main");   // the main window's frame
    QTest::addColumn<QSize>("frame");  // the help window's frame as it would like to be
    QTest::addColumn<int>("covered");  // the least the help can cover of the main window
    // The main window (301 x 94 inside, a frame of 4 and a title bar of 24).
    const QSize mainFrame(309, 122), help(568, 508);
    QRect large(0, 0, 1280, 800), small(0, 0, 640, 400);
    auto centred = [&](const QRect& room) { return QRect(room.center() - QPoint(154, 61), mainFrame); };
    QTest::newRow("1280x800, main in the middle: beside it") << large << centred(large) << help << 0;
    QTest::newRow("1280x800, main at the right: left of it")
        << large << QRect(QPoint(1280 - 309, 100), mainFrame) << help << 0;
    QTest::newRow("1280x800, main at the top left: right of it") << large << QRect(QPoint(0, 0), mainFrame) << help
                                                                  << 0;
    QTest::newRow("1280x800 with a panel, main at the bottom")
        << QRect(0, 32, 1280, 768) << QRect(QPoint(500, 800 - 122), mainFrame) << help << 0;
    // The help fills the screen's width: below the main window, where it fits.
    QTest::newRow("640x400, main at the top: below it")
        << small << QRect(QPoint(160, 0), mainFrame) << QSize(640, 270) << 0;
    QTest::newRow("640x400, main at the left: too narrow beside it")
        << small << QRect(QPoint(0, 100), mainFrame) << help << -1;
    // No place is free of the main window: the least of it is covered.
    QTest::newRow("640x400, main in the middle, a full-screen help")
        << small << centred(small) << QSize(640, 400) << 309 * 122;
    QTest::newRow("640x400, main in the middle")
        << small << centred(small) << QSize(568, 360) << -1;
  }

  void placesTheFrame() {
    QFETCH(QRect, room);
    QFETCH(QRect, main);
    QFETCH(QSize, frame);
    QFETCH(int, covered);
    frame = platform::qt::HelpFrameSize(main, frame, room);
    QVERIFY(frame.width() <= room.width() && frame.height() <= room.height());
    QRect placed(platform::qt::HelpFramePlace(main, frame, room), frame);
    QVERIFY2(room.contains(placed), qPrintable(QStringLiteral("off the screen: %1,%2")
                                                   .arg(placed.x())
                                                   .arg(placed.y())));
    int overlap = Overlap(placed, main);
    // No place wholly on the screen covers less: every position is tried.
    int least = overlap;
    for (int x = room.left(); x + frame.width() <= room.left() + room.width(); x += 4)
      for (int y = room.top(); y + frame.height() <= room.top() + room.height(); y += 4)
        least = std::min(least, Overlap(QRect(QPoint(x, y), frame), main));
    QCOMPARE(overlap, least);
    if (covered >= 0) QCOMPARE(overlap, covered);
  }
};

QTEST_MAIN(HelpPlaceTest)
#include "help_place_test.moc"
