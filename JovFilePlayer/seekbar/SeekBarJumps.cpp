/*
 * Binary searches find the neighbours strictly before and after a frame; SortJumpPositions has to
 * run on the list first.
 */
#include "JovFilePlayer/seekbar/SeekBarJumps.h"

#include <algorithm>

void SortJumpPositions(std::vector<INT>& positions) {
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
}

INT PrevJumpPosition(const std::vector<INT>& sorted, INT frame) {
  if (sorted.empty()) return 0;
  // The element before the first one not below frame is strictly smaller, so repeated jumps do not
  // stick on a mark.
  const auto below = std::lower_bound(sorted.begin(), sorted.end(), frame);
  return below == sorted.begin() ? sorted.front() : *(below - 1);
}

INT NextJumpPosition(const std::vector<INT>& sorted, INT frame, INT total) {
  const auto above = std::upper_bound(sorted.begin(), sorted.end(), frame);
  const INT next = above == sorted.end() ? total - 1 : *above;
  return std::min(next, total - 1);
}
