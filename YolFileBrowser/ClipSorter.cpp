/*
 * Sorts a clip list by a mode that packs a sort key and a direction into one number. The key
 * selects a rule, the rule reads a number or a pair of texts from each clip, and a stable sort
 * orders positions instead of the clips themselves. The list is rebuilt from those positions only
 * once the whole order is known.
 */
#include "YolFileBrowser/ClipSorter.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>

#include "YolFileBrowser/ClipSortRules.h"
#include "YolFileBrowser/NaturalTextOrder.h"
#include "platform/com/Boundary.h"

namespace {

// Each clip's value is read once and the positions are ordered by a stable
// merge sort over those values, which gives the order that comparing freshly
// read values would give, without reading or folding a text again on every
// comparison.
template <typename Key>
std::vector<std::uint32_t> StableOrder(const std::vector<Key>& keys, bool falling) {
  std::vector<std::uint32_t> order(keys.size());
  std::iota(order.begin(), order.end(), 0U);
  // Falling order swaps the operands instead of reversing the result, so clips with equal keys
  // keep their earlier order in both directions.
  if (falling)
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return keys[b] < keys[a]; });
  else
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
  return order;
}

struct TextKey {
  std::u32string text;
  std::u32string tieText;
  friend bool operator<(const TextKey& a, const TextKey& b) {
    const int order = a.text.compare(b.text);
    return order != 0 ? order < 0 : a.tieText < b.tieText;
  }
};

std::vector<std::uint32_t> OrderOf(const ClipList& clips, const ClipSortRule& rule, bool falling) {
  ClipSortValue value;
  if (rule.comparison == ClipSortComparison::Number) {
    std::vector<std::int64_t> numbers;
    numbers.reserve(clips.size());
    for (const auto& clip : clips) {
      rule.read(*clip, value);
      numbers.push_back(value.number);
    }
    return StableOrder(numbers, falling);
  }
  std::vector<TextKey> texts;
  texts.reserve(clips.size());
  for (const auto& clip : clips) {
    // Starts from an empty value so that no text of the previous clip can carry over.
    value = ClipSortValue();
    rule.read(*clip, value);
    texts.push_back({NaturalSortKey(value.text), NaturalSortKey(value.tieText)});
  }
  return StableOrder(texts, falling);
}

}  // namespace

HRESULT SortClipList(ClipList& clips, ClipSortMode mode) noexcept {
  if (mode < 0 || mode >= kClipSortModeCount) return E_FAIL;
  if (std::ranges::any_of(clips, [](const auto& clip) { return !clip; })) return E_POINTER;
  return platform::GuardResult([&] {
    // Two modes share each key: modes 4 and 5 both give key 2, and the odd one reverses it.
    const ClipSortRule& rule = ClipSortRuleOf(static_cast<ClipSortKey>(mode / 2));
    const bool reverse = mode % 2 == 1;
    // A rule that falls first therefore rises when reversed.
    const std::vector<std::uint32_t> order = OrderOf(clips, rule, reverse != rule.firstFalling);
    ClipList sorted;
    sorted.reserve(clips.size());
    for (const std::uint32_t position : order) sorted.push_back(std::move(clips[position]));
    clips.swap(sorted);
    return S_OK;
  });
}
