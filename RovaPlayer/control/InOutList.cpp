/*
 * Each pair is stored twice, in a list that keeps the order added and in a multimap sorted by IN,
 * so every change must touch both.
 */
#include "RovaPlayer/control/InOutList.h"

#include <algorithm>
#include <iterator>

void InOutList::Add(INT in, INT out) {
  pairs_.push_back({in, out});
  byIn_.emplace(in, out);
  // Adding can only widen the range: 10 to 20 plus the pair 5, 12 gives 5 to 20.
  rangeIn_ = std::min(rangeIn_, in);
  rangeOut_ = std::max(rangeOut_, out);
  current_ = pairs_.end();
}

HRESULT InOutList::RemoveAt(INT index) {
  if (index < 0 || index >= Count()) return E_INVALIDARG;
  const auto pair = std::next(pairs_.begin(), index);
  const auto [first, last] = byIn_.equal_range(pair->in);
  // Pairs may share an IN, so the OUT picks the entry; one is erased, as a duplicate pair keeps
  // its other copy.
  const auto same = std::find_if(first, last, [&](const auto& entry) { return entry.second == pair->out; });
  if (same != last) byIn_.erase(same);
  pairs_.erase(pair);
  RecomputeRange();
  current_ = pairs_.end();
  return S_OK;
}

void InOutList::Remove(INT in, INT out) {
  // Unlike RemoveAt, this takes out all duplicates of the pair.
  pairs_.remove_if([&](const Pair& pair) { return pair.in == in && pair.out == out; });
  std::erase_if(byIn_, [&](const auto& entry) { return entry.first == in && entry.second == out; });
  RecomputeRange();
  current_ = pairs_.end();
}

void InOutList::Clear() {
  pairs_.clear();
  byIn_.clear();
  RecomputeRange();
  current_ = pairs_.end();
}

HRESULT InOutList::Get(INT index, INT* in, INT* out) const {
  if (index < 0 || index >= Count()) return E_INVALIDARG;
  const Pair& pair = *std::next(pairs_.begin(), index);
  if (in) *in = pair.in;
  if (out) *out = pair.out;
  return S_OK;
}

void InOutList::RecomputeRange() {
  rangeIn_ = kNoIn;
  rangeOut_ = 0;
  if (byIn_.empty()) return;
  rangeIn_ = byIn_.begin()->first;
  // The map is sorted by IN alone, so the largest OUT can sit anywhere.
  for (const auto& [in, out] : byIn_) rangeOut_ = std::max(rangeOut_, out);
}
