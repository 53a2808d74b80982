// The widgets of the desktop host and the routines that show one thing each.
// Only the host's own sources include this header.
#pragma once

#include <QDialog>
#include <QDropEvent>
#include <QImage>
#include <QMainWindow>
#include <QTextBrowser>
#include <map>
#include <string>
#include <vector>

#include "platform/host.h"

class QFontMetrics;
class QLineEdit;
class QMenu;
class QPushButton;

namespace platform::qt {

// The icon's picture at its own size; a null image for a stock icon.
QImage IconImage(HICON icon);

// The width of one average character of a dialog font, in pixels: four
// horizontal dialog units.
double AverageCharWidth(const QFontMetrics& metrics);

// The text as the widgets show it, and a path as the file system takes it.
QString FromLayer(const std::string& text);
std::string PathToLayer(const QString& path);

// A window's caption as its title bar can show it whole, and the width in
// pixels the window takes for that: never wider than the screen's available
// area, where a caption too long is shortened at its start.
struct FittedCaption {
  QString text;
  int width;
};
FittedCaption FitCaption(const QString& caption, const QWidget* window);

int ShowMessageBox(const std::string& text, const std::string& caption, UINT flags);
FileDialogAnswer RunFileDialog(const FileDialogRequest& request, QWidget* parent);

// Whether a drag over `hwnd` carries local files the window takes; a drop
// hands them to the layer in the order they were dragged.
bool TakesDrag(HWND hwnd, const QMimeData* data);
void DeliverDrop(HWND hwnd, const QMimeData* data);
// The drag and drop events of a widget that stands for `hwnd`.
void AnswerDrag(HWND hwnd, QDragMoveEvent* event);  // a drag entering or moving
void AnswerDrop(HWND hwnd, QDropEvent* event);

// The client area: the layer's raster, pixel for pixel.
class ClientView : public QWidget {
 public:
  ClientView(HWND hwnd, QWidget* parent);
  // Takes the raster as the layer holds it now and schedules a repaint.
  void Refresh();
  const QImage& image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  HWND hwnd_;
  QImage image_;
};

// A top-level window of the layer: caption, icon, menu bar and client area,
// of the fixed size the layer gives.
class MainWindow : public QMainWindow {
 public:
  explicit MainWindow(HWND hwnd);
  HWND hwnd() const { return hwnd_; }
  ClientView* client() const { return client_; }
  void RefreshTitle();
  void RefreshDrops();
  // Shows the check marks the layer's menu holds now.
  void RefreshChecks();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildMenus();
  void AddItems(QMenu* menu, const std::vector<MenuItemView>& items);
  QMenu* AddPopup(QWidget* parentMenu, const MenuItemView& item);

  HWND hwnd_;
  ClientView* client_;
  std::map<UINT, QAction*> actions_;
};

// A dialog built from a template, driven by the layer's modal loop: every
// button, Enter, Esc and the close box become commands to the layer, which
// decides when the dialog ends.
class TemplateDialog : public QDialog {
 public:
  TemplateDialog(HWND dialog, QWidget* owner);
  HWND hwnd() const { return hwnd_; }
  void RefreshCaption();
  void RefreshControl(HWND control);
  // Moves the keyboard focus to `control`; false when it is not ours.
  bool FocusControl(HWND control);
  QWidget* WidgetOf(HWND control) const;
  // The pixel sizes of one horizontal and one vertical dialog unit.
  double unitX() const { return unitX_; }
  double unitY() const { return unitY_; }

  void reject() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Control {
    HWND hwnd;
    int id;
    QWidget* widget;
    QLineEdit* edit;
    QPushButton* button;
  };
  void Build(const DialogView& view);
  QWidget* MakeControl(const ControlView& c);
  QRect PixelRect(int x, int y, int cx, int cy) const;
  void PlaceNear(QWidget* owner, const DialogView& view);
  void ShowCaption(const QString& caption);
  // Hands the edits' texts to the layer, then the command.
  void Command(int id);

  HWND hwnd_;
  HINSTANCE instance_ = nullptr;
  double unitX_ = 1.0;
  double unitY_ = 1.0;
  int defaultId_ = IDOK;
  QSize templateSize_;
  std::vector<Control> controls_;
};

// The margins of the window manager's frame around a shown window: a window
// not shown yet has none of its own, and the manager gives every one the same.
QMargins FrameMargins(const QWidget* window);
// The help window's frame for the `wanted` one: never larger than `room`,
// and narrowed, to a point, to fit beside the main window's frame `main`.
QSize HelpFrameSize(const QRect& main, const QSize& wanted, const QRect& room);
// Where the help window's frame of `frame` goes beside the main window's
// frame `main`: where it covers none of it if there is such a place, else
// where it covers the least; always wholly inside `room` (the screen's
// available area), which `frame` must fit.
QPoint HelpFramePlace(const QRect& main, const QSize& frame, const QRect& room);

// The help file in a window of its own; it never holds the program.
class HelpWindow : public QTextBrowser {
 public:
  HelpWindow();
  // Shows `path`; a window that is not shown yet opens beside `beside`.
  void ShowFile(const std::string& path, QWidget* beside);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void PlaceBeside(QWidget* window);
};

}  // namespace platform::qt
