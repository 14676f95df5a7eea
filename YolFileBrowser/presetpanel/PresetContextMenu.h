#pragma once
// The commands of the preset trees' context menus and when each is enabled.

#include <optional>
#include <string>
#include <vector>

#include "YolCatalogInfo.h"

enum PresetCommand : UINT {
  kCommandCopyAllClips = 32860,
  kCommandAddPreset = 32885,
  kCommandEditPreset = 32887,
  kCommandEditRemovablePreset = 32879,
  kCommandDeletePreset = 32886,
  kCommandOpenSearchFolder = 33003,
};

struct PresetMenuEntry {
  UINT command;
  std::wstring text;
  bool enabled;
};

struct PresetMenu {
  std::vector<PresetMenuEntry> entries;
  // Removable-drive presets: the panel runs the commands; otherwise the
  // content window does.
  bool toPanel = false;
};

// None for no preset or a disabled one. folderExists: the current preset's
// search folder is an existing folder.
std::optional<PresetMenu> PresetTreeMenu(IYolCatalogInfo* preset, bool folderExists);
std::optional<PresetMenu> PluginTreeMenu(IYolCatalogInfo* preset);
