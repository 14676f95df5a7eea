#include "YolFileBrowser/viewrules/ClipSorter.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "YolFileBrowser/viewrules/ClipSortRules.h"
#include "YolFileBrowser/viewrules/NaturalTextOrder.h"
#include "YolFileBrowser/viewrules/ParallelRuns.h"
#include "platform/com/Boundary.h"

namespace {

// Each clip's value is read once and the positions are ordered by a stable
// merge sort over those values, which gives the order that comparing freshly
// read values would give, without reading or folding a text again on every
// comparison.
std::vector<std::uint32_t> StableOrder(std::vector<std::pair<std::string, std::uint32_t>>& keys, bool falling) {
  if (falling)
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return b.first < a.first; });
  else
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::uint32_t> order;
  order.reserve(keys.size());
  for (const auto& key : keys) order.push_back(key.second);
  return order;
}

// The positions of the numbers in their order, ties in list order: a radix
// sort over the numbers' bytes from the lowest up, each pass stable, which
// leaves out the bytes every number shares (the high bytes of dates and
// sizes). A number is made unsigned with its sign bit flipped, and negated
// as well for the falling order, so that bytes order as the numbers do.
std::vector<std::uint32_t> StableNumberOrder(std::vector<std::int64_t>& numbers, bool falling) {
  constexpr int kBytes = 8;
  constexpr std::size_t kDigits = 256;
  std::vector<std::array<std::uint32_t, kDigits>> counts(kBytes);
  for (std::int64_t& number : numbers) {
    std::uint64_t key = static_cast<std::uint64_t>(number) ^ (std::uint64_t{1} << 63);
    if (falling) key = ~key;
    number = static_cast<std::int64_t>(key);
    for (int byte = 0; byte < kBytes; ++byte) ++counts[byte][(key >> (8 * byte)) & 0xFF];
  }
  const auto digit = [&](std::uint32_t position, int byte) {
    return (static_cast<std::uint64_t>(numbers[position]) >> (8 * byte)) & 0xFF;
  };
  std::vector<std::uint32_t> order(numbers.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
  std::vector<std::uint32_t> spare(order.size());
  for (int byte = 0; byte < kBytes; ++byte) {
    std::array<std::uint32_t, kDigits>& count = counts[byte];
    if (std::ranges::any_of(count, [&](std::uint32_t n) { return n == order.size(); })) continue;
    std::uint32_t start = 0;
    for (std::uint32_t& n : count) start += std::exchange(n, start);
    for (const std::uint32_t position : order) spare[count[digit(position, byte)]++] = position;
    order.swap(spare);
  }
  return order;
}

// Asks for the first bytes of the record some places ahead of the one being
// read: the browser's record keeps there what the sort keys of a long list
// mostly read (its interfaces' tables and recording date), and the memory
// of several records is then on its way at once.
void PrefetchRecordAhead(const ClipList& clips, std::size_t index, std::size_t last) {
  constexpr std::size_t kAhead = 12;
  if (index + kAhead >= last) return;
  const auto* record = reinterpret_cast<const char*>(clips[index + kAhead].Get());
  __builtin_prefetch(record);
  __builtin_prefetch(record + 64);
  __builtin_prefetch(record + 127);
}

// Above this many clips their values are read on several threads: each
// read waits on the memory of one more record, and the records serialise
// their own accessors.
constexpr std::size_t kSingleThreadLimit = 999;

std::vector<std::uint32_t> OrderOf(const ClipList& clips, const ClipSortRule& rule, bool falling) {
  if (rule.comparison == ClipSortComparison::Number) {
    std::vector<std::int64_t> numbers(clips.size());
    ForEachRun(clips.size(), kSingleThreadLimit, [&](std::size_t first, std::size_t last) {
      ClipSortValue value;
      for (std::size_t i = first; i < last; ++i) {
        PrefetchRecordAhead(clips, i, last);
        rule.read(*clips[i], value);
        numbers[i] = value.number;
      }
    });
    return StableNumberOrder(numbers, falling);
  }
  // The text's key, a 0 and the tie text's key in one string: a 0 is below
  // every byte of a key, so the text decides first.
  std::vector<std::pair<std::string, std::uint32_t>> texts(clips.size());
  ForEachRun(clips.size(), kSingleThreadLimit, [&](std::size_t first, std::size_t last) {
    ClipSortValue value;
    for (std::size_t i = first; i < last; ++i) {
      PrefetchRecordAhead(clips, i, last);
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
