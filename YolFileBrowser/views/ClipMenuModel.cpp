/*
 * Finds and removes menu items by id, descending into every sub-menu.
 */
#include "YolFileBrowser/views/ClipMenuModel.h"

#include <algorithm>

ClipMenuItem* FindMenuItem(ClipMenuModel& menu, UINT id) {
  for (ClipMenuItem& item : menu) {
    // Separators and sub-menus share id 0, so a search for 0 finds nothing.
    if (item.id == id && id != 0) return &item;
    if (ClipMenuItem* found = FindMenuItem(item.submenu, id)) return found;
  }
  return nullptr;
}

void RemoveMenuItem(ClipMenuModel& menu, UINT id) {
  std::erase_if(menu, [id](const ClipMenuItem& item) { return item.id == id; });
  for (ClipMenuItem& item : menu) RemoveMenuItem(item.submenu, id);
}
