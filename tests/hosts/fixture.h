// Shared ground of the desktop host's tests: a clean layer with the
// application's resources, the Qt host, a main window like the program's
// whose procedure records what arrives, and bounded ways to wait.
#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/host.h"
#include "platform/testing.h"

class QWidget;

namespace hosttest {

// What the main window's procedure saw, and what it paints.
struct Recorder {
  std::vector<UINT> commands;
  int initMenus = 0;
  std::vector<std::vector<std::string>> drops;
  bool autoClose = false;  // the marks WM_INITMENU sets
  bool autoDecode = false;
  int bar = 0;  // width of the painted bar
  int paints = 0;
  bool destroyed = false;
  std::function<void(UINT)> onCommand;  // runs inside WM_COMMAND
};
extern Recorder rec;

HINSTANCE Instance();

class HostFixture {
 public:
  // A fresh layer and host, and the main window shown (301 x 94, menu "B64WIN").
  void Start();
  void Stop();
  HWND window = nullptr;
  std::unique_ptr<platform::Host> host;
};

// Runs the application's side (PeekMessage and dispatch) until `done`, for
// at most `timeoutMs`; gives whether `done` came true.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);
// Lets one pending message through, as the application's job pump does.
void PumpOne();

// Acts on the next modal widget once it stands (from a timer, as the user
// would while the layer waits in it). A widget still open 15 s later is
// rejected, so no test waits for ever.
void WhenModal(std::function<void(QWidget*)> act);

// The layer's client raster as an image, and the first pixel where `shown`
// differs from it ("" when they agree).
QImage RasterImage(HWND hwnd);
QString FirstDifference(const QImage& shown, const QImage& raster);

// Where the tests leave their screenshots.
QString OutputPath(const QString& name);

}  // namespace hosttest
