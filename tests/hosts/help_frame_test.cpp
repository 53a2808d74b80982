// The help window's real frame on a screen of a given size: opened from a
// main window in the screen's middle, it lies wholly on the screen's
// available area, is no larger than it, and covers as little of the main
// window's frame as any place of its size would (none where there is room
// beside it). CTest runs this once per screen: Qt's offscreen platform with
// a screen configuration of the test's own (tests/hosts/screens/), whose
// windows get frame margins, and the size the available area must have in
// ONDRIX_EXPECT_ROOM ("640x400", in the window system's units after any
// QT_SCALE_FACTOR).
#include <QFileDialog>
#include <QMainWindow>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>

#include "platform/help.h"
#include "platform/hosts/qt/qt_widgets.h"
#include "tests/hosts/fixture.h"

using namespace hosttest;

namespace {

int Overlap(const QRect& a, const QRect& b) {
  QRect both = a.intersected(b);
  return both.isEmpty() ? 0 : both.width() * both.height();
}

// The least that a frame of `size` wholly inside `room` can cover of `main`.
int LeastOverlap(const QSize& size, const QRect& room, const QRect& main) {
  int least = -1;
  for (int x = room.left(); x + size.width() <= room.left() + room.width(); ++x)
    for (int y = room.top(); y + size.height() <= room.top() + room.height(); ++y) {
      int overlap = Overlap(QRect(QPoint(x, y), size), main);
      if (least < 0 || overlap < least) least = overlap;
      if (least == 0) return 0;
    }
  return least;
}

QString Text(const QRect& r) {
  return QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

}  // namespace

class HelpFrameTest : public QObject {
  Q_OBJECT
  HostFixture f;
  QRect room;

 private slots:
  void init() {
    f.Start();
    platform::SetHelpFilePlaces({std::string(ONDRIX_SOURCE_DIR) + "/docs/"});
    QMainWindow* main = platform::QtWindowOf(f.window);
    QVERIFY(main != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(main, 30000));
    room = main->screen()->availableGeometry();
    QString expected = qEnvironmentVariable("ONDRIX_EXPECT_ROOM");
    QVERIFY2(!expected.isEmpty(), "ONDRIX_EXPECT_ROOM is not set");
    QCOMPARE(QStringLiteral("%1x%2").arg(room.width()).arg(room.height()), expected);
    // The main window in the screen's middle, by its frame.
    QRect frame = main->frameGeometry();
    main->move(room.center() - QPoint(frame.width() / 2, frame.height() / 2));
    QVERIFY(PumpUntil([&] { return (main->frameGeometry().center() - room.center()).manhattanLength() <= 2; },
                      30000));
    // Frames are counted only where there are frames.
    QVERIFY2(main->frameGeometry() != main->geometry(), "the platform gives windows no frame");
  }
  void cleanup() { f.Stop(); }

  void helpLiesOnTheScreenAndCoversTheMainWindowTheLeast() {
    QRect main = platform::QtWindowOf(f.window)->frameGeometry();
    QVERIFY(WinHelp(f.window, "ondrix.hlp", HELP_INDEX, 0));
    QVERIFY(PumpUntil([] { return platform::QtHelpWindow() != nullptr && platform::QtHelpWindow()->isVisible(); },
                      30000));
    QTextBrowser* help = platform::QtHelpWindow();
    QVERIFY(QTest::qWaitForWindowExposed(help, 30000));
    QRect frame = help->frameGeometry();
    QString where = Text(frame) + " on " + Text(room) + ", main " + Text(main);
    QVERIFY2(frame != help->geometry(), qPrintable("no frame: " + where));
    QVERIFY2(frame.width() <= room.width() && frame.height() <= room.height(), qPrintable("too large: " + where));
    QVERIFY2(room.contains(frame), qPrintable("off the screen: " + where));
    // A readable width where the screen has it.
    QVERIFY2(frame.width() >= std::min(360, room.width()), qPrintable("too narrow: " + where));
    int least = LeastOverlap(frame.size(), room, main);
    QVERIFY2(Overlap(frame, main) == least,
             qPrintable(QStringLiteral("covers %1 of the main window, %2 would do: ").arg(Overlap(frame, main)).arg(least) +
                        where));
    // Where the screen is large, beside the main window.
    if (room.width() >= 1280) {
      QCOMPARE(least, 0);
      QVERIFY2(frame.left() > main.right() || frame.right() < main.left(), qPrintable("not beside: " + where));
    }
  }

  // The file dialogs, too, are never larger than the available area.
  void fileDialogFitsTheScreen() {
    QRect frame;
    WhenModal([&](QWidget* w) {
      frame = w->frameGeometry();
      if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
    });
    char file[4096] = "";
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = f.window;
    ofn.lpstrFilter = "All Files(*.*)\0*.*\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    QVERIFY(!GetOpenFileName(&ofn));
    QVERIFY2(frame.isValid(), "no file dialog");
    QString where = Text(frame) + " on " + Text(room);
    QVERIFY2(frame.width() <= room.width() && frame.height() <= room.height(), qPrintable("too large: " + where));
  }
};

QTEST_MAIN(HelpFrameTest)
#include "help_frame_test.moc"
