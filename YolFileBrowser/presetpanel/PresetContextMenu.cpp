/*
 * Builds the context menus from the type bits of a preset, split once by FactsOf into the smart
 * and favourites flags and the base kind. Commands that do not apply stay in the menu, disabled.
 */
#include "YolFileBrowser/presetpanel/PresetContextMenu.h"

namespace {

struct KindFacts {
  bool smart;
  bool favorites;
  INT base;
};

KindFacts FactsOf(IYolCatalogInfo* preset) {
  const INT kind = preset->GetCatalogType();
  return {(kind & kCatalogSmartFlag) != 0, (kind & kCatalogFavoriteFlag) != 0, kind & kCatalogTypeMask};
}

// Smart presets can be deleted unless they are favourites; others only when they are user presets,
// so a removable drive's own preset cannot.
bool Deletable(const KindFacts& facts) { return facts.smart ? !facts.favorites : facts.base == kCatalogTypeUser; }

}  // namespace

std::optional<PresetMenu> PresetTreeMenu(IYolCatalogInfo* preset, bool folderExists) {
  if (!preset || !preset->GetEnabled()) return std::nullopt;
  const KindFacts facts = FactsOf(preset);
  const bool editable = !facts.smart && (facts.base == kCatalogTypeUser || facts.base == kCatalogTypeRemovable);
  PresetMenu menu;
  // Depends on the base kind alone, so a smart preset over a drive also goes to the panel, with
  // its edit entry disabled.
  menu.toPanel = facts.base == kCatalogTypeRemovable;
  menu.entries.push_back({kCommandCopyAllClips, L"&Copy all clips...", true});
  menu.entries.push_back({kCommandAddPreset, L"&Add preset...", true});
  menu.entries.push_back(
      {menu.toPanel ? kCommandEditRemovablePreset : kCommandEditPreset, L"Edit &preset...", editable});
  menu.entries.push_back({kCommandDeletePreset, L"&Delete preset...", Deletable(facts)});
  menu.entries.push_back({kCommandOpenSearchFolder, L"&Open search folder location", folderExists});
  return menu;
}

// Delete is the only command, and toPanel keeps its default of false.
std::optional<PresetMenu> PluginTreeMenu(IYolCatalogInfo* preset) {
  if (!preset || !preset->GetEnabled()) return std::nullopt;
  const KindFacts facts = FactsOf(preset);
  PresetMenu menu;
  menu.entries.push_back({kCommandDeletePreset, L"&Delete preset...", facts.smart && !facts.favorites});
  return menu;
}
