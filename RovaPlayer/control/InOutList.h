#pragma once
// The player's IN/OUT pairs: in the order added, ordered by IN, the range
// from the smallest IN to the largest OUT, and the segment being played.
// Holds no lock: the player's IN/OUT lock guards it.

#include <list>
#include <map>

#include "platform/com/Result.h"
#include "platform/win/Types.h"

class InOutList {
 public:
  struct Pair {
    INT in;
    INT out;
  };
  using Segment = std::list<Pair>::const_iterator;

  static constexpr INT kNoIn = 2147483647;

  InOutList() = default;
  // The current segment points into this list.
  InOutList(const InOutList&) = delete;
  InOutList& operator=(const InOutList&) = delete;

  void Add(INT in, INT out);
  // E_INVALIDARG for an index outside the list.
  [[nodiscard]] HRESULT RemoveAt(INT index);
  void Remove(INT in, INT out);
  void Clear();
  INT Count() const noexcept { return static_cast<INT>(pairs_.size()); }
  // E_INVALIDARG for an index outside the list; either output may be null.
  [[nodiscard]] HRESULT Get(INT index, INT* in, INT* out) const;

  // The smallest IN, kNoIn while the list is empty.
  INT RangeIn() const { return rangeIn_; }
  // The largest OUT, 0 while the list is empty.
  INT RangeOut() const { return rangeOut_; }

  const std::list<Pair>& Pairs() const { return pairs_; }
  // End() when no segment is being played; every change of the list ends it.
  Segment CurrentSegment() const { return current_; }
  void SetCurrentSegment(Segment segment) { current_ = segment; }
  Segment End() const { return pairs_.end(); }

 private:
  void RecomputeRange();

  std::list<Pair> pairs_;
  std::multimap<INT, INT> byIn_;
  INT rangeIn_ = kNoIn;
  INT rangeOut_ = 0;
  Segment current_ = pairs_.end();
};
