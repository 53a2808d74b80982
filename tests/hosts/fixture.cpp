/*
 * Sets up and takes down the layer, the Qt host and a main window for each test, and drives them
 * without hanging. Start must come first; from then on messages reach MainProc, which writes what
 * it sees into the global rec, and the tests read it there. PumpUntil and PumpOne move messages
 * while the test has control, whereas WhenModal works from a Qt timer while a dialog call has it.
 * The image helpers compare what Qt shows with the layer's own raster.
 */
#include "tests/hosts/fixture.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include "core/bar.h"
#include "platform/hosts/qt/qt_host.h"
#include "platform/testing.h"
#include "resources/resource_ids.h"

namespace hosttest {

Recorder rec;

HINSTANCE Instance() { return MakeInstanceHandle(1); }

namespace {

// The index 0xFFFFFFFF asks for the number of files instead of a name. DragFinish comes last
// because it releases the handle the names are read from.
void Drop(HDROP drop) {
  std::vector<std::string> paths;
  UINT n = DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0);
  for (UINT i = 0; i < n; ++i) {
    char buffer[4096];
    DragQueryFile(drop, i, buffer, sizeof buffer);
    paths.emplace_back(buffer);
  }
  rec.drops.push_back(paths);
  DragFinish(drop);
}

LRESULT MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      rec.commands.push_back(static_cast<UINT>(wParam));
      if (rec.onCommand) rec.onCommand(static_cast<UINT>(wParam));
      return 0;
    case WM_INITMENU:
      ++rec.initMenus;
      // Another menu, such as a popup, is counted above but gets no marks.
      if (reinterpret_cast<HMENU>(wParam) != GetMenu(hwnd)) return 0;
      CheckMenuItem(GetMenu(hwnd), IDM_AUTOCLOSE, rec.autoClose ? MF_CHECKED : MF_UNCHECKED);
      CheckMenuItem(GetMenu(hwnd), IDM_AUTODECODE, rec.autoDecode ? MF_CHECKED : MF_UNCHECKED);
      return 0;
    case WM_PAINT:
      ++rec.paints;
      PaintProgressBar(hwnd, rec.bar);
      return 0;
    case WM_DROPFILES:
      Drop(reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_DESTROY:
      rec.destroyed = true;
      WinHelp(hwnd, "ondrix.hlp", HELP_QUIT, 0);
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

// The order matters: the reset clears the previous test's state, the resources must be registered
// before the icon and menu are named, and the host must be set before a window is created.
void HostFixture::Start() {
  platform::ResetLayerForTests();
  rec = Recorder{};
  platform::RegisterResourceModule(Instance(), OndrixResources());
  int argc = 1;
  static char name[] = "tests";
  static char* argv[] = {name, nullptr};
  host = platform::MakeQtHost(argc, argv);
  platform::SetHost(host.get());
  WNDCLASS wc{};
  wc.lpfnWndProc = MainProc;
  wc.hInstance = Instance();
  wc.hIcon = LoadIcon(Instance(), "B64WIN");
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  // Win32 takes a system colour plus one as a brush, so that colour 0 is not mistaken for no
  // brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
  wc.lpszMenuName = "B64WIN";
  wc.lpszClassName = "B64WIN";
  RegisterClass(&wc);
  window = CreateWindow("B64WIN", "Ondrix", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
                        CW_USEDEFAULT, CW_USEDEFAULT, kWindowWidth, kWindowHeight, nullptr, nullptr, Instance(), nullptr);
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
}

// The layer lets go of the host before it is destroyed. Deferred deletions run last, so no widget
// survives into the next test.
void HostFixture::Stop() {
  platform::SetHost(nullptr);
  host.reset();
  platform::ResetLayerForTests();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void PumpOne() {
  MSG msg;
  if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) return;
  if (msg.message == WM_QUIT) {
    PostQuitMessage(static_cast<int>(msg.wParam));  // kept for the caller's loop
    return;
  }
  TranslateMessage(&msg);
  DispatchMessage(&msg);
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    MSG msg;
    bool any = false;
    // Looks before removing, so WM_QUIT stays queued for whoever waits for it. The queue is
    // emptied before `done` is asked again.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message != WM_QUIT) {
      PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE);
      TranslateMessage(&msg);
      DispatchMessage(&msg);
      any = true;
    }
    if (!any) QThread::msleep(1);
  }
  return true;
}

void WhenModal(std::function<void(QWidget*)> act) {
  auto* poll = new QTimer;
  auto started = std::make_shared<QElapsedTimer>();
  started->start();
  QObject::connect(poll, &QTimer::timeout, poll, [poll, started, act = std::move(act)] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) {
      if (started->elapsed() > 15000) poll->deleteLater();
      return;
    }
    // Stopped before the action, which may run an event loop of its own in which the timer would
    // fire again.
    poll->stop();
    poll->deleteLater();
    // Turns null if the action destroys the widget, so the late check below does not touch a dead
    // one.
    QPointer<QWidget> target = modal;
    act(modal);
    // A widget the action left open is closed, so nothing waits for ever.
    QTimer::singleShot(15000, [target] {
      if (target && target->isVisible())
        if (auto* dialog = qobject_cast<QDialog*>(target.data())) dialog->reject();
    });
  });
  poll->start(10);
}

QImage RasterImage(HWND hwnd) {
  int w = platform::ClientWidth(hwnd), h = platform::ClientHeight(hwnd);
  QImage image(w, h, QImage::Format_RGB32);
  const COLORREF* pixels = platform::ClientPixels(hwnd);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, 0xFF000000u | pixels[static_cast<std::size_t>(y) * w + x]);
  return image;
}

QString FirstDifference(const QImage& shown, const QImage& raster) {
  // Sizes first, as the loops below use the raster's bounds for both images.
  if (shown.size() != raster.size())
    return QStringLiteral("size %1x%2, raster %3x%4")
        .arg(shown.width()).arg(shown.height()).arg(raster.width()).arg(raster.height());
  for (int y = 0; y < raster.height(); ++y)
    for (int x = 0; x < raster.width(); ++x)
      if ((shown.pixel(x, y) & 0xFFFFFF) != (raster.pixel(x, y) & 0xFFFFFF))
        return QStringLiteral("pixel %1,%2: %3, raster %4")
            .arg(x).arg(y).arg(shown.pixel(x, y) & 0xFFFFFF, 6, 16, QLatin1Char('0'))
            .arg(raster.pixel(x, y) & 0xFFFFFF, 6, 16, QLatin1Char('0'));
  return {};
}

QString OutputPath(const QString& name) { return QStringLiteral(ONDRIX_TEST_OUTPUT_DIR "/") + name; }

}  // namespace hosttest
