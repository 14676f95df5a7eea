/*
 * Lookups check the index against the list, and adding scans it first, so a GUID added again under
 * another name keeps the name it was first given.
 */
#include "common/clips/ClipPresetList.h"

#include <algorithm>

LPCWSTR CClipPresetList::Name(ULONG index) const noexcept {
  return index < presets_.size() ? presets_[index].name.c_str() : nullptr;
}

const GUID* CClipPresetList::Id(ULONG index) const noexcept {
  static const GUID none{};
  return index < presets_.size() ? &presets_[index].id : &none;
}

void CClipPresetList::Add(LPCWSTR name, const GUID& id) {
  if (std::any_of(presets_.begin(), presets_.end(), [&](const Preset& preset) { return preset.id == id; })) return;
  presets_.push_back({name ? name : L"", id});
}
