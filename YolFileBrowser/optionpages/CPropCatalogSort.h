#pragma once
// The orders the preset page's sort command puts a store's user presets in.
// The page only reorders its list; the store learns the order on OK.

#include <optional>
#include <string>
#include <vector>

#include "platform/win/Records.h"
#include "platform/win/Types.h"

enum PresetSortOrder : INT {
  kPresetSortNone = 0,  // the sort command's "Sort" entry
  kPresetSortNameAscending = 1,
  kPresetSortNameDescending = 2,
  // Presets whose creation date cannot be read come first; equal dates by
  // name, descending.
  kPresetSortOldestFirst = 3,
  // Presets whose creation date cannot be read come last; equal dates by
  // name, ascending.
  kPresetSortNewestFirst = 4,
};

struct PresetSortEntry {
  std::wstring name;
  // none when the preset's creation date cannot be read
  std::optional<SYSTEMTIME> created;
};

// Names compare without regard to case. An order outside the four leaves the
// entries as they are.
void SortPresets(std::vector<PresetSortEntry>& presets, INT order);
