#pragma once
// The jump targets of the previous-mark and next-mark commands, among the
// positions worth jumping to: markers, file starts and ends, IN and OUT points.

#include <vector>

#include "platform/win/Types.h"

// Sorted, without repeats.
void SortJumpPositions(std::vector<INT>& positions);

// The largest position below frame, else the smallest; 0 without positions.
INT PrevJumpPosition(const std::vector<INT>& sorted, INT frame);
// The smallest position above frame, else total - 1; never beyond total - 1.
INT NextJumpPosition(const std::vector<INT>& sorted, INT frame, INT total);
