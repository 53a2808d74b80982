// The menu bar from the layer's menu: access letters as written, commands to
// the layer, and the check marks the application sets when a menu opens.
#include <QMenuBar>

#include "platform/hosts/qt/qt_parts.h"

namespace platform::qt {

void MainWindow::BuildMenus() {
  std::vector<MenuItemView> bar = MenuOf(hwnd_);
  if (bar.empty()) {
    setMenuBar(nullptr);
    return;
  }
  QMenuBar* menus = menuBar();
  for (const MenuItemView& item : bar) {
    if (!item.popup.empty()) {
      AddPopup(menus, item);
      continue;
    }
    QAction* action = menus->addAction(FromLayer(item.text));
    UINT id = item.id;
    HWND hwnd = hwnd_;
    connect(action, &QAction::triggered, this, [hwnd, id] { HostCommand(hwnd, id); });
    actions_[id] = action;
  }
  RefreshChecks();
}

QMenu* MainWindow::AddPopup(QWidget* parentMenu, const MenuItemView& item) {
  QMenu* menu = new QMenu(FromLayer(item.text), parentMenu);
  if (auto* bar = qobject_cast<QMenuBar*>(parentMenu)) bar->addMenu(menu);
  else static_cast<QMenu*>(parentMenu)->addMenu(menu);
  // The application sets its marks when told the menu opens; they show at once.
  HWND hwnd = hwnd_;
  connect(menu, &QMenu::aboutToShow, this, [this, hwnd] {
    HostMenuOpening(hwnd);
    RefreshChecks();
  });
  AddItems(menu, item.popup);
  return menu;
}

void MainWindow::AddItems(QMenu* menu, const std::vector<MenuItemView>& items) {
  for (const MenuItemView& item : items) {
    if (!item.popup.empty()) {
      AddPopup(menu, item);
      continue;
    }
    QAction* action = menu->addAction(FromLayer(item.text));
    UINT id = item.id;
    HWND hwnd = hwnd_;
    connect(action, &QAction::triggered, this, [hwnd, id] { HostCommand(hwnd, id); });
    actions_[id] = action;
  }
}

void MainWindow::RefreshChecks() {
  struct Walk {
    static void Items(const std::vector<MenuItemView>& items, const std::map<UINT, QAction*>& actions) {
      for (const MenuItemView& item : items) {
        if (!item.popup.empty()) {
          Items(item.popup, actions);
          continue;
        }
        auto it = actions.find(item.id);
        if (it == actions.end()) continue;
        // Only a checked item is checkable: an unchecked one shows no box, so
        // a mark always means "on" and an option that is off reads as a
        // plain command, as the menu shows it in the other hosts.
        it->second->setCheckable(item.checked);
        it->second->setChecked(item.checked);
      }
    }
  };
  Walk::Items(MenuOf(hwnd_), actions_);
}

}  // namespace platform::qt
