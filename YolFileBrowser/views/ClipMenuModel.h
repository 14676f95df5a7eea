#pragma once
// A context menu as plain data, built and inspected without a window and
// shown with QMenu: items with their command ids, texts, states and label
// swatches, and sub-menus.

#include <QColor>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/Types.h"

struct ClipMenuItem {
  UINT id = 0;  // 0: a separator or a sub-menu
  std::wstring text{};
  bool enabled = true;
  bool checked = false;
  // The colour swatch drawn as the item's check mark (label items).
  std::optional<QColor> swatch{};
  std::vector<ClipMenuItem> submenu{};
};

using ClipMenuModel = std::vector<ClipMenuItem>;

// The item with the id anywhere in the menu, or null.
ClipMenuItem* FindMenuItem(ClipMenuModel& menu, UINT id);
void RemoveMenuItem(ClipMenuModel& menu, UINT id);
