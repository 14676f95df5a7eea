#include "YolFileBrowser/viewrules/ClipSorter.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <system_error>
#include <thread>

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

// Above this many clips their values are read on two to four threads (two
// on a machine of fewer cores): each read waits on the memory of one more
// record, and the records serialise their own accessors.
constexpr std::size_t kSingleThreadLimit = 999;

// Calls read(first, last) over runs of neighbouring positions that together
// cover 0 to count, and returns once every run is read. A run whose thread
// cannot be started is read on this thread; an exception of any run is
// thrown here once every thread has ended.
template <typename Read>
void ReadInRuns(std::size_t count, const Read& read) {
  if (count <= kSingleThreadLimit) {
    read(std::size_t{0}, count);
    return;
  }
  const std::size_t runs = std::clamp(std::thread::hardware_concurrency(), 2u, 4u);
  const auto boundary = [&](std::size_t run) { return count * run / runs; };
  std::vector<std::exception_ptr> failures(runs);
  const auto readRun = [&](std::size_t run) {
    try {
      read(boundary(run), boundary(run + 1));
    } catch (...) {
      failures[run] = std::current_exception();
    }
  };
  std::vector<std::thread> workers;
  workers.reserve(runs);
  std::vector<std::size_t> leftOver;
  leftOver.reserve(runs);
  for (std::size_t run = 1; run < runs; ++run) {
    try {
      workers.emplace_back(readRun, run);
    } catch (const std::system_error&) {
      leftOver.push_back(run);
    }
  }
  readRun(0);
  for (const std::size_t run : leftOver) readRun(run);
  for (std::thread& worker : workers) worker.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

std::vector<std::uint32_t> OrderOf(const ClipList& clips, const ClipSortRule& rule, bool falling) {
  if (rule.comparison == ClipSortComparison::Number) {
    std::vector<std::pair<std::int64_t, std::uint32_t>> numbers(clips.size());
    ReadInRuns(clips.size(), [&](std::size_t first, std::size_t last) {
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
  ReadInRuns(clips.size(), [&](std::size_t first, std::size_t last) {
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
