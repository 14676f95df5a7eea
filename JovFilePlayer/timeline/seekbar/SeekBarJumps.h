#pragma once
// The jump targets of the previous-mark and next-mark commands, among the
// positions worth jumping to: markers, file starts and ends, IN and OUT points.

#include <algorithm>
#include <functional>

#include "platform/win/Types.h"

// The nearest targets on either side of a frame among several lists, each
// sorted by frame, searched in place: a binary search per list, no merge.
class JumpSearch {
 public:
  explicit JumpSearch(INT frame) : frame_(frame) {}

  // frameOf gives an entry's frame.
  template <typename Sorted, typename FrameOf = std::identity>
  void Search(const Sorted& sorted, FrameOf frameOf = {}) {
    if (sorted.empty()) return;
    Keep(smallest_, std::invoke(frameOf, sorted.front()), std::less<>());
    const auto below = std::ranges::lower_bound(sorted, frame_, {}, frameOf);
    if (below != sorted.begin()) Keep(below_, std::invoke(frameOf, *(below - 1)), std::greater<>());
    const auto above = std::ranges::upper_bound(below, sorted.end(), frame_, {}, frameOf);
    if (above != sorted.end()) Keep(above_, std::invoke(frameOf, *above), std::less<>());
  }

  // One target of a list in no order.
  void Consider(INT position) {
    Keep(smallest_, position, std::less<>());
    if (position < frame_) Keep(below_, position, std::greater<>());
    if (position > frame_) Keep(above_, position, std::less<>());
  }

  // The largest target below the frame, else the smallest; 0 without targets.
  INT Prev() const { return below_.found ? below_.frame : smallest_.found ? smallest_.frame : 0; }
  // The smallest target above the frame, else total - 1; never beyond total - 1.
  INT Next(INT total) const { return std::min(above_.found ? above_.frame : total - 1, total - 1); }

 private:
  // A plain pair rather than std::optional, which GCC's flow analysis takes
  // for uninitialised when optimising.
  struct Kept {
    bool found = false;
    INT frame = 0;
  };

  template <typename Better>
  static void Keep(Kept& kept, INT candidate, Better better) {
    if (!kept.found || better(candidate, kept.frame)) kept = {true, candidate};
  }

  INT frame_;
  Kept below_;
  Kept above_;
  Kept smallest_;
};
