// A job on the desktop: while it runs inside a command, the window repaints,
// the menus open, a modal dialog opened from the menu holds the job, and
// closing the window ends the program only once the job has returned.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/bar.h"
#include "platform/hosts/qt/qt_widgets.h"
#include "resources/resource_ids.h"
#include "tests/hosts/fixture.h"

using namespace hosttest;

namespace {

enum Stage { kStarting, kHeld, kGrab, kClosing };

struct JobRecord {
  long units = 0;
  bool running = false;
  Stage stage = kStarting;
  long unitsAtOpen = -1, unitsAtClose = -1;
  int initMenusWhileRunning = 0;
  bool checkShownWhileRunning = false;
  int barAtGrab = 0;
  QString grabDifference = "not grabbed";
  long unitsAfterClose = 0;
  bool finished = false;
} job;

HWND mainWindow = nullptr;

QMenu* MenuTitled(const QString& title) {
  for (QAction* a : platform::QtWindowOf(mainWindow)->menuBar()->actions())
    if (a->menu() != nullptr && a->text() == title) return a->menu();
  return nullptr;
}

QAction* ItemTitled(QMenu* menu, const QString& title) {
  for (QAction* a : menu->actions())
    if (a->text() == title) return a;
  return nullptr;
}

BOOL AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    job.unitsAtOpen = job.units;
    return TRUE;
  }
  if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
    job.unitsAtClose = job.units;
    EndDialog(dialog, 1);
    return TRUE;
  }
  return FALSE;
}

void GrabMidJob() {
  QWidget* client = platform::QtClientOf(mainWindow);
  QImage shown = client->grab().toImage();
  job.barAtGrab = rec.bar;
  job.grabDifference = FirstDifference(shown, RasterImage(mainWindow));
  platform::QtWindowOf(mainWindow)->grab().save(OutputPath("qt-mid-job.png"));
}

// The user, while the job runs: opens a menu, then About, waits a moment
// with the dialog open, presses OK; later closes the window.
void PlayTheUser() {
  QTimer::singleShot(20, [] {
    QMenu* options = MenuTitled("&Options");
    options->popup(QPoint(0, 0));
    QCoreApplication::processEvents();
    job.checkShownWhileRunning = ItemTitled(options, "Auto &Close")->isChecked();
    options->hide();
    WhenModal([](QWidget* w) {
      QTimer::singleShot(200, w, [w] {
        if (auto* ok = w->findChild<QPushButton*>()) ok->click();
      });
    });
    ItemTitled(MenuTitled("&Help"), "&About Ondrix")->trigger();
    job.stage = kHeld;
  });
}

void RunJob() {
  job.running = true;
  QElapsedTimer clock;
  clock.start();
  volatile unsigned sink = 0;
  while (clock.elapsed() < 20000) {
    ++job.units;
    for (unsigned i = 0; i < 50; ++i) sink = sink + i;  // the work of one unit
    if (job.units % 100 == 0) PumpOne();
    if (job.units % 2000 == 0) {
      if (rec.bar < kBarSteps) ++rec.bar;
      InvalidateRect(mainWindow, nullptr, FALSE);
    }
    if (job.stage == kGrab && rec.bar > 10) {
      GrabMidJob();
      job.stage = kClosing;
      QTimer::singleShot(0, [] { platform::QtWindowOf(mainWindow)->close(); });
    }
    if (rec.destroyed && ++job.unitsAfterClose > 20000) break;
  }
  job.finished = rec.destroyed;
  job.running = false;
}

void OnCommand(UINT id) {
  if (id == IDM_ENCODE && !job.running) {
    RunJob();
  } else if (id == IDM_ABOUT) {
    DialogBox(Instance(), "AboutBox", mainWindow, AboutProc);
    job.stage = kGrab;
  }
}

}  // namespace

class JobTest : public QObject {
  Q_OBJECT
  HostFixture f;

 private slots:
  void init() {
    f.Start();
    job = JobRecord{};
    mainWindow = f.window;
  }
  void cleanup() { f.Stop(); }

  void theWindowStaysAliveWhileAJobRuns() {
    rec.autoClose = true;
    rec.onCommand = [](UINT id) {
      if (job.running && id == IDM_ABOUT) job.initMenusWhileRunning = rec.initMenus;
      OnCommand(id);
    };
    PlayTheUser();
    ItemTitled(MenuTitled("&File"), "&Encode File")->trigger();
    QVERIFY(PumpUntil([] { return job.units > 0 && !job.running; }, 30000));

    QVERIFY(job.finished);  // the job ran on to its end after the window went
    QVERIFY(job.initMenusWhileRunning >= 1);
    QVERIFY(job.checkShownWhileRunning);
    QVERIFY(job.unitsAtOpen > 0);
    QCOMPARE(job.unitsAtClose, job.unitsAtOpen);  // the dialog held the job
    QVERIFY(job.barAtGrab > 10);
    QVERIFY2(job.grabDifference.isEmpty(), qPrintable(job.grabDifference));
    QVERIFY(job.unitsAfterClose > 20000);
    QVERIFY(platform::QtWindowOf(f.window) == nullptr);
    MSG msg;
    QVERIFY(!GetMessage(&msg, nullptr, 0, 0));  // the end of the program waited for the job
  }
};

QTEST_MAIN(JobTest)
#include "job_test.moc"
