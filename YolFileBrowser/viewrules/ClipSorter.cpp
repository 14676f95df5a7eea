#include "YolFileBrowser/viewrules/ClipSorter.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "YolFileBrowser/viewrules/ClipSortRules.h"
#include "YolFileBrowser/viewrules/NaturalTextOrder.h"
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

std::vector<std::uint32_t> OrderOf(const ClipList& clips, const ClipSortRule& rule, bool falling) {
  ClipSortValue value;
  if (rule.comparison == ClipSortComparison::Number) {
    std::vector<std::pair<std::int64_t, std::uint32_t>> numbers;
    numbers.reserve(clips.size());
    for (const auto& clip : clips) {
      rule.read(*clip, value);
      numbers.emplace_back(value.number, static_cast<std::uint32_t>(numbers.size()));
    }
    return StableOrder(numbers, falling);
  }
  // The text's key, a 0 and the tie text's key in one string: a 0 is below
  // every byte of a key, so the text decides first.
  std::vector<std::pair<std::string, std::uint32_t>> texts;
  texts.reserve(clips.size());
  for (const auto& clip : clips) {
    rule.read(*clip, value);
    std::string key;
    key.reserve(value.text.size() + value.tieText.size() + 1);
    AppendNaturalSortKey(value.text, key);
    key += '\0';
    AppendNaturalSortKey(value.tieText, key);
    texts.emplace_back(std::move(key), static_cast<std::uint32_t>(texts.size()));
  }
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
