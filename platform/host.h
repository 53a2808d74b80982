// The host: the few things only a real screen, a terminal or a test script can
// do. A host shows what the layer holds (titles, rasters, menus, dialogs) and
// asks the user; every rule about what the answers mean lives in the layer.
//
// The layer calls the host; the host answers, and delivers the user's actions
// back through the Host* functions at the end of this header, which post them
// into the message queue as the windowing system would.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"

struct OPENFILENAME;

namespace platform {

struct FileDialogRequest {
  bool save = false;
  HWND owner = nullptr;
  std::string title;  // the caller's title, or the dialog's own ("Open", "Save As")
  std::vector<std::pair<std::string, std::string>> filters;  // description, pattern
  int filterIndex = 1;          // 1-based, into `filters`
  // False when the caller asked with index 0: no type was chosen for it, and
  // the first pair is only what a list must show.
  bool filterIndexGiven = true;
  std::string initialDir;       // an existing directory (resolved by the layer)
  std::string proposedName;     // a name or path to propose; may be empty
  DWORD flags = 0;              // OFN_ flags as the caller gave them
  const OPENFILENAME* fields = nullptr;  // the caller's record, for hosts that record calls
};

struct FileDialogAnswer {
  bool ok = false;
  std::string path;     // as typed or chosen: relative paths are taken in initialDir
  int filterIndex = 0;  // 0: unchanged
};

class Host {
 public:
  virtual ~Host() = default;

  // False where nothing of a window is ever seen (a console with no terminal
  // to draw the status line on): the program then keeps its main window
  // hidden, and the layer paints nothing for it.
  virtual bool ShowsWindows() const { return true; }

  // ---- Questions ----
  // The layer asks the user only through these three. Each first closes the
  // unnamed files opened ahead for a job's outputs (platform/unnamed_reserve.cpp),
  // so that none of them keeps the disk the outputs go to from being
  // unmounted while the user is asked; the next outputs open theirs again.
  // A host shows and answers in the Present* functions below.

  // A modal message box; gives IDOK, IDCANCEL, IDYES or IDNO.
  int ShowMessageBox(const std::string& text, const std::string& caption, UINT flags);
  // A modal Open or Save As dialog.
  FileDialogAnswer RunFileDialog(const FileDialogRequest& request);
  // A modal dialog from a template now stands, after WM_INITDIALOG. A host
  // may answer it at once, or show it and let the layer's modal loop wait.
  void DialogOpened(HWND dialog);

  // Notices: the layer's state changed; the host shows it when it likes.
  virtual void WindowCreated(HWND) {}
  virtual void WindowShown(HWND, int /*showCommand*/) {}
  virtual void WindowDestroyed(HWND) {}
  virtual void WindowTitleChanged(HWND) {}
  virtual void WindowPainted(HWND) {}  // the raster changed
  virtual void DragAcceptChanged(HWND) {}
  virtual void DialogClosed(HWND) {}
  virtual void ControlTextChanged(HWND /*control*/) {}
  virtual void FocusChanged(HWND) {}
  // A file written by a job now stands complete under its final name
  // (absolute and lexically normal, as ShownDirectory spells its directory;
  // the bytes as the file system has them).
  virtual void OutputInPlace(const std::string& /*path*/) {}
  // A line of data for programs (a listing's record, WriteDataLine),
  // without its line end: its fields apart by tabs, none of them holding a
  // tab or a line feed. Printed where the paths are, each field shown as a
  // path is.
  virtual void DataLine(const std::string& /*line*/) {}
  // HELP_INDEX: show `path` at its index; HELP_QUIT: close the help window.
  virtual void ShowHelp(const std::string& /*path*/, UINT /*command*/) {}

  // Takes the user's pending actions and delivers them through the Host*
  // functions below. With `wait`, blocks until there is at least one (or the
  // host has nothing more to give, in which case it closes the top windows).
  virtual void PollEvents(bool wait) = 0;
  // How long the layer lets pass between two polls from PeekMessage; a
  // scripted host asks for every call.
  virtual std::chrono::microseconds PollInterval() const { return std::chrono::milliseconds(4); }

 protected:
  // What the questions above show, once the files opened ahead are closed.
  virtual int PresentMessageBox(const std::string& text, const std::string& caption, UINT flags) = 0;
  virtual FileDialogAnswer PresentFileDialog(const FileDialogRequest& request) = 0;
  virtual void PresentDialog(HWND /*dialog*/) {}
};

// The host in use; the layer starts with none, which answers every box with
// Cancel and every file dialog with Cancel.
void SetHost(Host* host);
Host* CurrentHost();

// ---- What a host may read -------------------------------------------------

struct MenuItemView {
  std::string text;  // with its '&'
  UINT id = 0;
  bool checked = false;
  bool checkable = false;  // an option: the application sets or clears its check mark
  std::vector<MenuItemView> popup;
};

std::vector<HWND> TopLevelWindows();  // live, in order of creation
std::vector<HWND> OpenDialogs();      // live template dialogs, innermost last
std::string WindowTitle(HWND hwnd);
bool WindowVisible(HWND hwnd);
bool IsDialog(HWND hwnd);
std::string WindowClassName(HWND hwnd);
HICON WindowIcon(HWND hwnd);
// The client area's size and its pixels (0x00RRGGBB, rows top to bottom).
int ClientWidth(HWND hwnd);
int ClientHeight(HWND hwnd);
const COLORREF* ClientPixels(HWND hwnd);
// Outer window size as the application asked for it.
int OuterWidth(HWND hwnd);
int OuterHeight(HWND hwnd);
std::vector<MenuItemView> MenuOf(HWND hwnd);
bool AcceptsDrops(HWND hwnd);

struct IconView {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> pixels;
};
IconView IconPixels(HICON icon);

struct ControlView {
  HWND hwnd = nullptr;
  int id = -1;
  std::string className;  // "STATIC", "EDIT" or "BUTTON"
  std::string text;
  DWORD style = 0;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
};
struct DialogView {
  std::string templateName;
  HINSTANCE instance = nullptr;  // whose resources the template names (icons)
  std::string caption;
  std::string fontName;
  int pointSize = 0;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  DWORD style = 0;
  std::vector<ControlView> controls;
};
DialogView DialogOf(HWND dialog);

// ---- What a host may do ---------------------------------------------------

// A menu is about to open: sends WM_INITMENU at once, so MenuOf then shows
// the check marks the application set.
void HostMenuOpening(HWND hwnd);
void HostCommand(HWND hwnd, UINT id);  // a menu item chosen: posts WM_COMMAND
void HostClose(HWND hwnd);             // the close box: posts WM_CLOSE
void HostDropFiles(HWND hwnd, const std::vector<std::string>& paths);  // posts WM_DROPFILES
// The user typed into an edit control (no message is sent).
void HostSetControlText(HWND control, const std::string& text);
// A dialog button pressed, Enter (IDOK) or Esc and the close box (IDCANCEL):
// posts WM_COMMAND to the dialog.
void HostDialogCommand(HWND dialog, int id);
void HostSetFocus(HWND control);
// The user walks away: cancels the innermost dialog, or closes every top
// window, or (with none left) ends the program. A dialog or window that the
// previous call asked and that is still there is ended or destroyed, so a
// loop that waits on a host with nothing left always ends.
void CloseEverything();
// Any of these aimed at a disabled window (an owner held by a modal dialog)
// is dropped, as the windowing system would.

}  // namespace platform
