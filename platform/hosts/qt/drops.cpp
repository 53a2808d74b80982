// Files dropped from a file manager: local files only, in the order dragged.
#include <QMimeData>
#include <QUrl>

#include "platform/hosts/qt/qt_parts.h"

namespace platform::qt {

namespace {

// Null data or data without URLs gives an empty list, which the callers take as nothing to drop.
// In a mixed drag the remote URLs are left out and the local files still count.
std::vector<std::string> LocalFiles(const QMimeData* data) {
  std::vector<std::string> paths;
  if (data == nullptr || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile() && !url.toLocalFile().isEmpty()) paths.push_back(PathToLayer(url.toLocalFile()));
  return paths;
}

}  // namespace

bool TakesDrag(HWND hwnd, const QMimeData* data) { return AcceptsDrops(hwnd) && !LocalFiles(data).empty(); }

void DeliverDrop(HWND hwnd, const QMimeData* data) {
  if (!AcceptsDrops(hwnd)) return;
  std::vector<std::string> paths = LocalFiles(data);
  if (!paths.empty()) HostDropFiles(hwnd, paths);
}

// QDragEnterEvent derives from QDragMoveEvent, so this one function answers both entering and
// moving.
void AnswerDrag(HWND hwnd, QDragMoveEvent* event) {
  if (TakesDrag(hwnd, event->mimeData()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void AnswerDrop(HWND hwnd, QDropEvent* event) {
  // Tested again at the drop, because the window may have stopped accepting files since the last
  // move.
  if (!TakesDrag(hwnd, event->mimeData())) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  DeliverDrop(hwnd, event->mimeData());
}

}  // namespace platform::qt
