#pragma once
// The texts of the in/out list's cells and of its tab's total line, through
// the player's one time-code formatter.

#include <string>

#include "JovFilePlayer/services/marks/InOutRange.h"
#include "JovFilePlayer/timeline/timecode/TimeCodeDisplay.h"

// The list's timeline rate and the recording's start time of day in frames
// at that rate, as the tab hands them down.
struct InOutListTimeBase {
  INT numerator = 30000;
  INT denominator = 1001;
  INT origin = 0;
};

// IN and OUT as positions, Duration as OUT - IN; the ordinal (1-based
// position in time order, 0 when the range is not found) as "%d"; empty for
// the overlay column, an unknown column or a rate numerator of 0.
std::wstring InOutCellText(INT columnId, const _IN_OUT_W_IMAGE_INFO& range, INT ordinal, const TimeCodeDisplay& display,
                           const InOutListTimeBase& base);

// The duration of totalFrames, or dashes in the shape of a time code while
// no model is bound or the rate numerator is 0.
std::wstring InOutSummaryText(bool bound, INT64 totalFrames, const TimeCodeDisplay& display,
                              const InOutListTimeBase& base);
