// The main window on the desktop: caption, icon, size, menu bar and its
// check marks, the client raster, dropped files, the close box and help.
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

#include "core/bar.h"
#include "platform/hosts/qt/qt_widgets.h"
#include "resources/resource_ids.h"
#include "tests/hosts/fixture.h"

using namespace hosttest;

namespace {

// Drives the main window through its Qt widgets and checks both directions: what the layer's calls
// change in the widgets, and what menu choices, drops and closes bring to the application, whose
// state and received messages are kept in `rec`. A case usually finds its menu or item by exact
// text, ampersand included, triggers it, and then pumps until `rec` shows the effect. The shared
// HostFixture is started before a case and stopped after it, so f.window belongs to that case
// alone.
QMenu* MenuTitled(QMainWindow* w, const QString& title) {
  for (QAction* a : w->menuBar()->actions())
    if (a->menu() != nullptr && a->text() == title) return a->menu();
  return nullptr;
}

QAction* ItemTitled(QMenu* menu, const QString& title) {
  // A null menu is passed through as a null action, so a caller can chain MenuTitled into this and
  // test only the final result.
  if (menu == nullptr) return nullptr;
  for (QAction* a : menu->actions())
    if (a->text() == title) return a;
  return nullptr;
}

// Opens the menu as a click on the bar would, and closes it again.
void OpenAndClose(QMenu* menu) {
  // popup() returns at once, where exec() would block until the menu closed. The events are
  // processed before hide() so that the opening has taken full effect, including the refresh of
  // the check marks.
  menu->popup(QPoint(0, 0));
  QCoreApplication::processEvents();
  menu->hide();
}

}  // namespace

// QtTest finds the cases as private slots and calls init() and cleanup() around each one, and
// around each data row too, so the ten rows of the menu case get ten fresh windows.
class WindowTest : public QObject {
  Q_OBJECT
  HostFixture f;

 private slots:
  void init() { f.Start(); }
  void cleanup() { f.Stop(); }

  void showsTitleIconAndFixedSize() {
    QMainWindow* w = platform::QtWindowOf(f.window);
    QVERIFY(w != nullptr);
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("Ondrix"));
    SetWindowText(f.window, "decoding MAIL.TXT");
    QCOMPARE(w->windowTitle(), QStringLiteral("decoding MAIL.TXT"));

    // The icon is compared pixel by pixel with the layer's own copy. QImage::pixel() includes an
    // alpha byte, which the mask removes, since the layer's values are plain RGB. The layer's
    // pixels lie row after row: in an icon 32 wide, x = 3, y = 2 is entry 2 * 32 + 3 = 67.
    platform::IconView icon = platform::IconPixels(platform::WindowIcon(f.window));
    QImage shown = w->windowIcon().pixmap(32, 32).toImage();
    QCOMPARE(shown.size(), QSize(icon.width, icon.height));
    for (int y = 0; y < icon.height; ++y)
      for (int x = 0; x < icon.width; ++x)
        QCOMPARE(shown.pixel(x, y) & 0xFFFFFF, icon.pixels[static_cast<std::size_t>(y) * icon.width + x]);

    QWidget* client = platform::QtClientOf(f.window);
    QCOMPARE(client->size(), QSize(platform::ClientWidth(f.window), platform::ClientHeight(f.window)));
    QCOMPARE(client->size(), QSize(299, 55));
    // Equal minimum and maximum sizes are what keep a Qt window from being resized. The missing
    // maximize button goes with that; minimizing stays possible.
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(w->windowFlags() & Qt::WindowMinimizeButtonHint);
  }

  // Rows for the case of the same name without _data. An empty submenu means that the item sits
  // directly in the menu. QtTest checks the type of each value against its column, so the ids must
  // be of type uint, as QFETCH below expects.
  void menuItemsSendTheirCommands_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("submenu");
    QTest::addColumn<QString>("item");
    QTest::addColumn<uint>("id");
    QTest::newRow("decode") << "&File" << "" << "&Decode File" << IDM_DECODE;
    QTest::newRow("encode") << "&File" << "" << "&Encode File" << IDM_ENCODE;
    QTest::newRow("exit") << "&File" << "" << "E&xit" << IDM_EXIT;
    QTest::newRow("dirs decoding") << "&Options" << "&Directories" << "Decoding" << IDM_DIRS_DECODING;
    QTest::newRow("dirs encoding") << "&Options" << "&Directories" << "Encoding" << IDM_DIRS_ENCODING;
    QTest::newRow("auto close") << "&Options" << "" << "Auto &Close" << IDM_AUTOCLOSE;
    QTest::newRow("auto decode") << "&Options" << "" << "Auto &Decode" << IDM_AUTODECODE;
    QTest::newRow("long names") << "&Options" << "" << "&Long Names" << IDM_LONGNAMES;
    QTest::newRow("help") << "&Help" << "" << "&Ondrix Help" << IDM_HELP;
    QTest::newRow("about") << "&Help" << "" << "&About Ondrix" << IDM_ABOUT;
  }
  void menuItemsSendTheirCommands() {
    QFETCH(QString, menu);
    QFETCH(QString, submenu);
    QFETCH(QString, item);
    QFETCH(uint, id);
    QMainWindow* w = platform::QtWindowOf(f.window);
    QStringList bar;
    for (QAction* a : w->menuBar()->actions()) bar << a->text();
    // The whole list is compared, so an added, missing or reordered menu fails here before an item
    // is looked up.
    QCOMPARE(bar, (QStringList{"&File", "&Options", "&Help"}));
    QMenu* m = MenuTitled(w, menu);
    if (!submenu.isEmpty()) {
      QAction* sub = ItemTitled(m, submenu);
      QVERIFY(sub != nullptr);
      // From here on the lookup works on the submenu: for "dirs decoding", m moves from Options to
      // Directories, and "Decoding" is then searched there.
      m = sub->menu();
    }
    QAction* action = ItemTitled(m, item);
    QVERIFY2(action != nullptr, qPrintable(item));
    action->trigger();
    // The command is waited for, not read straight after trigger(), because it reaches the
    // application through the message pump. Comparing the whole vector afterwards also catches a
    // second command recorded in the same pumping.
    QVERIFY(PumpUntil([] { return !rec.commands.empty(); }));
    QCOMPARE(rec.commands, std::vector<UINT>{id});
  }

  // Changing a flag in `rec` does not touch the Qt actions by itself; they catch up when a menu
  // opens. That is why each change is followed by OpenAndClose() before the marks are read.
  void checkMarksFollowTheApplication() {
    QMainWindow* w = platform::QtWindowOf(f.window);
    QMenu* options = MenuTitled(w, "&Options");
    QAction* autoClose = ItemTitled(options, "Auto &Close");
    QAction* autoDecode = ItemTitled(options, "Auto &Decode");
    QVERIFY(autoClose != nullptr && autoDecode != nullptr);
    QVERIFY(!autoClose->isChecked() && !autoDecode->isChecked());

    rec.autoClose = true;
    OpenAndClose(options);
    // One opening must bring exactly one WM_INITMENU.
    QCOMPARE(rec.initMenus, 1);
    QVERIFY(autoClose->isChecked());
    QVERIFY(!autoDecode->isChecked());
    QVERIFY(!autoDecode->isCheckable());  // an unchecked item shows no box

    rec.autoClose = false;
    rec.autoDecode = true;
    OpenAndClose(options);
    QVERIFY(!autoClose->isChecked());
    QVERIFY(autoDecode->isChecked());

    // Marks set outside WM_INITMENU show the next time the menu opens.
    CheckMenuItem(GetMenu(f.window), IDM_AUTOCLOSE, MF_CHECKED);
    rec.autoDecode = false;
    QMenu* file = MenuTitled(w, "&File");
    // Opening File is enough to clear a mark under Options: the refresh covers the whole menu bar,
    // not just the menu being opened.
    OpenAndClose(file);
    QVERIFY(!autoDecode->isChecked());
  }

  void clientShowsTheRasterPixelForPixel() {
    QWidget* client = platform::QtClientOf(f.window);
    // The last 0 comes after a full bar on purpose: it shows that going back to empty removes the
    // black columns drawn before.
    for (int bar : {0, 120, kBarSteps, 0}) {
      rec.bar = bar;
      // The count is taken before the invalidation and captured by value, so the wait ends only on
      // a paint that came after it.
      int paints = rec.paints;
      InvalidateRect(f.window, nullptr, TRUE);
      QVERIFY(PumpUntil([paints] { return rec.paints > paints; }));
      QCoreApplication::processEvents();
      QImage shown = client->grab().toImage();
      QString difference = FirstDifference(shown, RasterImage(f.window));
      QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("bar %1: %2").arg(bar).arg(difference)));
      if (bar == 120) {
        QCOMPARE(shown.pixel(0, 0) & 0xFFFFFF, 0x000000u);   // the frame
        QCOMPARE(shown.pixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);   // the window colour inside it
        // The bar starts at column 2, after the frame in column 0 and a white column 1. With 120
        // steps it covers columns 2 to 121, so 121 is black and 122 is white. Row 27 is the middle
        // of the 55 rows.
        QCOMPARE(shown.pixel(2 + 119, 27) & 0xFFFFFF, 0x000000u);  // the bar's last column
        QCOMPARE(shown.pixel(2 + 120, 27) & 0xFFFFFF, 0xFFFFFFu);
        SaveGrab(platform::QtWindowOf(f.window), "qt-window.png");
      }
    }
  }

  void dropsDeliverLocalFilesInOrder() {
    DragAcceptFiles(f.window, TRUE);
    QWidget* client = platform::QtClientOf(f.window);
    QVERIFY(client->acceptDrops());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/first mail.txt"), QUrl("https://example.org/x.b64"),
                  QUrl::fromLocalFile("/tmp/second.b64")});
    // The events are built by hand and sent straight to the client widget, so no real drag is
    // needed. Qt creates drop events as ignored; isAccepted() is therefore true only if the widget
    // took them.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(client, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(client, &drop);
    QVERIFY(drop.isAccepted());
    QVERIFY(PumpUntil([] { return !rec.drops.empty(); }));
    // The web address between the two files is left out, and the files keep their order. The open
    // drop count of zero below shows that the drop's handle was released once its names were read.
    QCOMPARE(rec.drops.front(), (std::vector<std::string>{"/tmp/first mail.txt", "/tmp/second.b64"}));
    QCOMPARE(platform::OpenDropCount(), std::size_t{0});

    // Nothing local, or a window that takes no drops: the drop is refused.
    QMimeData remote;
    remote.setUrls({QUrl("https://example.org/x.b64")});
    QDropEvent remoteDrop(QPointF(10, 10), Qt::CopyAction, &remote, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(client, &remoteDrop);
    QVERIFY(!remoteDrop.isAccepted());
    DragAcceptFiles(f.window, FALSE);
    QVERIFY(!client->acceptDrops());
    // The same data was accepted above, so only DragAcceptFiles(FALSE) can be the reason for this
    // refusal.
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(client, &refused);
    QVERIFY(!refused.isAccepted());
    QDropEvent late(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(client, &late);
    // The condition is never true, so this pumps for its full limit and gives a wrongly accepted
    // drop time to arrive. The one entry left in rec.drops is the first drop.
    PumpUntil([] { return false; }, 50);
    QCOMPARE(rec.drops.size(), std::size_t{1});
  }

  // Closing takes two steps: Qt's close event is refused and turned into a request to the layer,
  // and the window goes only when that request is pumped. In between, the window must still be
  // visible and valid.
  void closeBoxAsksTheLayer() {
    QMainWindow* w = platform::QtWindowOf(f.window);
    QVERIFY(!w->close());  // refused: the layer decides
    QVERIFY(w->isVisible());
    QVERIFY(IsWindow(f.window));
    QVERIFY(PumpUntil([] { return rec.destroyed; }));
    QVERIFY(!IsWindow(f.window));
    QVERIFY(platform::QtWindowOf(f.window) == nullptr);
    MSG msg;
    // PeekMessage hands WM_QUIT over like other messages, so its number can be checked; GetMessage
    // would report it as a false result.
    QVERIFY(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    QCOMPARE(msg.message, WM_QUIT);
  }

  void helpShowsTheFileUntilTheWindowGoes() {
    QTemporaryDir dir;
    QString path = dir.filePath("ondrix.hlp");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<html><head><title>Ondrix Help</title></head><body><h1>Index</h1><p>Drop a mail.</p></body></html>");
    // Closing writes out the buffered text, so WinHelp finds the complete file.
    file.close();
    WinHelp(f.window, QFile::encodeName(path).constData(), HELP_INDEX, 0);
    QTextBrowser* help = platform::QtHelpWindow();
    QVERIFY(help != nullptr);
    QVERIFY(help->isVisible());
    QVERIFY(help->isWindow());
    QVERIFY(help->toPlainText().contains("Drop a mail."));
    QCOMPARE(help->windowTitle(), QStringLiteral("Ondrix Help"));

    DestroyWindow(f.window);  // WM_DESTROY asks for HELP_QUIT
    // An object released with deleteLater() is not destroyed by an ordinary processEvents() call
    // here. Sending the DeferredDelete events explicitly does it now, and the accessor then has to
    // give null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(platform::QtHelpWindow() == nullptr);

    // A missing file, here also without an owner window, still opens a help window, and its text
    // names the file.
    WinHelp(nullptr, QFile::encodeName(dir.filePath("missing.hlp")).constData(), HELP_INDEX, 0);
    QVERIFY(platform::QtHelpWindow()->toPlainText().contains("missing.hlp"));
  }

  // Esc and Ctrl+W close the help window; it opens beside the main window
  // and wraps the help file's own pages to its width.
  void helpClosesFromTheKeyboardAndSitsBesideTheWindow() {
    QString path = QStringLiteral(ONDRIX_SOURCE_DIR "/docs/ondrix.hlp");
    QVERIFY(QFile::exists(path));
    QMainWindow* main = platform::QtWindowOf(f.window);
    QVERIFY(main != nullptr);
    // The offscreen screen is 800 pixels wide: no room on the right of a
    // window at x = 620, so the help window goes to its left.
    main->move(620, 40);
    QCoreApplication::processEvents();
    struct Key {
      Qt::Key key;
      Qt::KeyboardModifiers modifiers;
    };
    // The second round also shows that help can be opened again after Escape has closed it.
    for (Key k : {Key{Qt::Key_Escape, Qt::NoModifier}, Key{Qt::Key_W, Qt::ControlModifier}}) {
      WinHelp(f.window, QFile::encodeName(path).constData(), HELP_INDEX, 0);
      QTextBrowser* help = platform::QtHelpWindow();
      QVERIFY(help != nullptr);
      QVERIFY(help->isVisible());
      QCoreApplication::processEvents();
      QVERIFY2(!help->frameGeometry().intersects(main->frameGeometry()),
               qPrintable(QStringLiteral("help at %1,%2, main at %3,%4")
                              .arg(help->x()).arg(help->y()).arg(main->x()).arg(main->y())));
      QCOMPARE(help->y(), main->y());
      help->resize(320, 400);  // narrower than the help file's longest preformatted line
      QCoreApplication::processEvents();
      // idealWidth() is the width the laid-out text really takes. If it exceeded the viewport, a
      // line would not have been wrapped and the reader would have to scroll sideways. The events
      // processed after resize() let the new layout settle first.
      QVERIFY2(help->document()->idealWidth() <= help->viewport()->width(),
               qPrintable(QString::number(help->document()->idealWidth())));
      QTest::keyClick(help, k.key, k.modifiers);
      QVERIFY(!help->isVisible());
    }
    // Closing only hides the help window: the accessor still returns it after Ctrl+W, and a plain
    // letter must not bring it back.
    QTextBrowser* help = platform::QtHelpWindow();
    QTest::keyClick(help, Qt::Key_A);  // other keys still reach the text
    QVERIFY(!help->isVisible());
  }

  void waitsAreBounded() {
    // No event at all: the wait still comes back.
    f.host->PollEvents(true);
    f.host->PollEvents(false);
    MSG msg;
    QVERIFY(!PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    // With no window left there is nothing to wait for: the program ends.
    DestroyWindow(f.window);
    // Even if this call takes the quit message off the queue, the GetMessage below must return
    // false at once, because no window is left that could receive anything.
    PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE);
    QVERIFY(!GetMessage(&msg, nullptr, 0, 0));
  }


 private:
  static void SaveGrab(QWidget* w, const char* name) { w->grab().save(OutputPath(QString::fromLatin1(name))); }
};

// The widgets need a QApplication, which this macro creates before it runs the cases. The moc
// output is included after it because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
