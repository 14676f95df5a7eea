/*
 * Sorts preset entries in place by name or creation date, with one comparison function for each
 * order. The date orders settle missing dates first, then compare milliseconds, and fall back on
 * the name for equal dates. Each comparison returns false for entries it holds equal, as std::sort
 * requires, and the order of such entries among themselves is not fixed.
 */
#include "YolFileBrowser/optionpages/CPropCatalogSort.h"

#include <algorithm>
#include <cstdint>
#include <cwctype>

#include "common/time/CivilDate.h"

namespace {

// Returns -1, 0 or 1. When one name is the beginning of the other, the shorter comes first: "ab"
// against "Abc" matches for two letters, then gives -1.
int CompareIgnoringCase(const std::wstring& a, const std::wstring& b) {
  const size_t length = std::min(a.size(), b.size());
  for (size_t i = 0; i < length; ++i) {
    const wint_t left = std::towlower(static_cast<wint_t>(a[i]));
    const wint_t right = std::towlower(static_cast<wint_t>(b[i]));
    if (left != right) return left < right ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// A date that names no day (an empty one of year 0 included) counts as the
// start of the count.
std::int64_t CreationMilliseconds(const SYSTEMTIME& date) { return civil::MillisecondsSince1601(date).value_or(0); }

bool ComparePresetDateOldest(const PresetSortEntry& a, const PresetSortEntry& b) {
  // Two entries without a date give false both ways and so count as equal, whatever their names.
  if (!a.created || !b.created) return !a.created && b.created;
  const std::int64_t left = CreationMilliseconds(*a.created);
  const std::int64_t right = CreationMilliseconds(*b.created);
  if (left != right) return left < right;
  return CompareIgnoringCase(a.name, b.name) > 0;
}

// The exact reverse of the oldest-first comparison, name rule included: with equal dates "a" comes
// before "b" here and after it there.
bool ComparePresetDateNewest(const PresetSortEntry& a, const PresetSortEntry& b) {
  if (!a.created || !b.created) return a.created && !b.created;
  const std::int64_t left = CreationMilliseconds(*a.created);
  const std::int64_t right = CreationMilliseconds(*b.created);
  if (left != right) return left > right;
  return CompareIgnoringCase(a.name, b.name) < 0;
}

bool ComparePresetNameAsc(const PresetSortEntry& a, const PresetSortEntry& b) {
  return CompareIgnoringCase(a.name, b.name) < 0;
}

bool ComparePresetNameDesc(const PresetSortEntry& a, const PresetSortEntry& b) {
  return CompareIgnoringCase(a.name, b.name) > 0;
}

}  // namespace

void SortPresets(std::vector<PresetSortEntry>& presets, INT order) {
  switch (order) {
    case kPresetSortNameAscending:
      std::sort(presets.begin(), presets.end(), ComparePresetNameAsc);
      break;
    case kPresetSortNameDescending:
      std::sort(presets.begin(), presets.end(), ComparePresetNameDesc);
      break;
    case kPresetSortOldestFirst:
      std::sort(presets.begin(), presets.end(), ComparePresetDateOldest);
      break;
    case kPresetSortNewestFirst:
      std::sort(presets.begin(), presets.end(), ComparePresetDateNewest);
      break;
    default:
      break;
  }
}
