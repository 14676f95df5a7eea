#include "YolFileBrowser/viewrules/ClipSorter.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "YolFileBrowser/viewrules/ClipSortRules.h"
#include "YolFileBrowser/viewrules/NaturalTextOrder.h"
#include "YolFileBrowser/viewrules/ParallelRuns.h"
#include "platform/com/Boundary.h"

namespace {

// Each clip's value is read once and the positions are ordered by a stable
// merge sort over those values, which gives the order that comparing freshly
// read values would give, without reading or folding a text again on every
// comparison.
template <typename Key>
std::vector<std::uint32_t> StableOrder(std::vector<std::pair<Key, std::uint32_t>>& keys, bool falling) {
  if (falling)
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return b.first < a.first; });
  else
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::uint32_t> order;
  order.reserve(keys.size());
  for (const auto& key : keys) order.push_back(key.second);
  return order;
}

// Above this many clips their values are read on several threads: each
// read waits on the memory of one more record, and the records serialise
// their own accessors.
constexpr std::size_t kSingleThreadLimit = 999;

std::vector<std::uint32_t> OrderOf(const ClipList& clips, const ClipSortRule& rule, bool falling) {
  if (rule.comparison == ClipSortComparison::Number) {
    std::vector<std::pair<std::int64_t, std::uint32_t>> numbers(clips.size());
    ForEachRun(clips.size(), kSingleThreadLimit, [&](std::size_t first, std::size_t last) {
      ClipSortValue value;
      for (std::size_t i = first; i < last; ++i) {
        rule.read(*clips[i], value);
        numbers[i] = {value.number, static_cast<std::uint32_t>(i)};
      }
    });
    return StableOrder(numbers, falling);
  }
  // The text's key, a 0 and the tie text's key in one string: a 0 is below
  // every byte of a key, so the text decides first.
  std::vector<std::pair<std::string, std::uint32_t>> texts(clips.size());
  ForEachRun(clips.size(), kSingleThreadLimit, [&](std::size_t first, std::size_t last) {
    ClipSortValue value;
    for (std::size_t i = first; i < last; ++i) {
      rule.read(*clips[i], value);
      std::string& key = texts[i].first;
      key.reserve(value.text.size() + value.tieText.size() + 1);
      AppendNaturalSortKey(value.text, key);
      key += '\0';
      AppendNaturalSortKey(value.tieText, key);
      texts[i].second = static_cast<std::uint32_t>(i);
    }
  });
  return StableOrder(texts, falling);
}

}  // namespace

HRESULT SortClipList(ClipList& clips, ClipSortMode mode) noexcept {
  if (mode < 0 || mode >= kClipSortModeCount) return E_FAIL;
  if (std::ranges::any_of(clips, [](const auto& clip) { return !clip; })) return E_POINTER;
  return platform::GuardResult([&] {
    const ClipSortRule& rule = ClipSortRuleOf(static_cast<ClipSortKey>(mode / 2));
    const bool reverse = mode % 2 == 1;
    const std::vector<std::uint32_t> order = OrderOf(clips, rule, reverse != rule.firstFalling);
    ClipList sorted;
    sorted.reserve(clips.size());
    for (const std::uint32_t position : order) sorted.push_back(std::move(clips[position]));
    clips.swap(sorted);
    return S_OK;
  });
}
