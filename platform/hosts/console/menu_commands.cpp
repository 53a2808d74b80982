// The menu bar as commands typed on a line.
#include <cctype>
#include <cstdlib>

#include "platform/hosts/console/console_internal.h"
#include "platform/text_helpers.h"

namespace platform::console {

namespace {

// Lower case, no '&', single blanks, none at either end.
std::string Normalize(const std::string& text) {
  std::string out;
  bool blank = false;
  for (char c : text) {
    if (c == '&') continue;
    if (std::isspace(static_cast<unsigned char>(c))) {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += LowerAscii(c);
  }
  return out;
}

struct Leaf {
  std::vector<std::string> path;  // normalized texts from the menu bar down to the item
  UINT id;
  bool checked;
  bool checkable;
};

void CollectLeaves(const std::vector<MenuItemView>& items, std::vector<std::string>& path, std::vector<Leaf>& out) {
  for (const auto& item : items) {
    path.push_back(Normalize(item.text));
    if (item.popup.empty())
      out.push_back({path, item.id, item.checked, item.checkable});
    else
      CollectLeaves(item.popup, path, out);
    path.pop_back();
  }
}

std::vector<Leaf> Leaves(const std::vector<MenuItemView>& menu) {
  std::vector<Leaf> leaves;
  std::vector<std::string> path;
  CollectLeaves(menu, path, leaves);
  return leaves;
}

// The words from path[from] to the item.
std::string Join(const std::vector<std::string>& path, std::size_t from) {
  std::string s;
  for (std::size_t i = from; i < path.size(); ++i) s += (s.empty() ? "" : " ") + path[i];
  return s;
}

// How a leaf is shown in the list: the item under a menu of the bar, and
// under each submenu between.
std::string ShownName(const Leaf& leaf) { return Join(leaf.path, leaf.path.size() > 1 ? 1 : 0); }

}  // namespace

UINT MatchCommand(const std::vector<MenuItemView>& menu, const std::string& line) {
  std::string typed = Normalize(line);
  if (typed.empty()) return 0;
  std::vector<Leaf> leaves = Leaves(menu);
  // The word people type to leave a program, unless an item is called so.
  if (typed == "quit") {
    bool named = false;
    for (const auto& leaf : leaves) named = named || leaf.path.back() == "quit";
    if (!named) typed = "exit";
  }
  bool digits = true;
  for (char c : typed) digits = digits && c >= '0' && c <= '9';
  if (digits) {
    unsigned long n = std::strtoul(typed.c_str(), nullptr, 10);
    for (const auto& leaf : leaves)
      if (leaf.id == n && n != 0) return leaf.id;
    return 0;
  }
  UINT found = 0;
  int matches = 0;
  for (const auto& leaf : leaves) {
    for (std::size_t from = 0; from < leaf.path.size(); ++from) {
      if (Join(leaf.path, from) == typed) {
        found = leaf.id;
        ++matches;
        break;
      }
    }
  }
  return matches == 1 ? found : 0;
}

std::string CommandList(const std::vector<MenuItemView>& menu) {
  std::string out;
  for (const auto& leaf : Leaves(menu)) {
    std::string name = ShownName(leaf) + (leaf.checked ? " [on]" : leaf.checkable ? " [off]" : "");
    if (name.size() < 28) name.resize(28, ' ');
    out += "  " + name + " " + std::to_string(leaf.id) + "\n";
  }
  out += "  help, ?                      this list\n";
  return out;
}

const MenuItemView* FindItem(const std::vector<MenuItemView>& menu, UINT id) {
  for (const auto& item : menu) {
    if (item.popup.empty() && item.id == id) return &item;
    if (const MenuItemView* inner = FindItem(item.popup, id)) return inner;
  }
  return nullptr;
}

std::string ItemName(const MenuItemView& item) {
  std::string out;
  for (char c : item.text)
    if (c != '&') out += c;
  return Trim(out);
}

}  // namespace platform::console
