#pragma once
// How every window of the player shows a timeline position or a duration as
// a time code: relative or as a time of day (24- or 30-hour clock), drop-frame
// notation, hours wrapped at 24, and the frame field. The four player
// settings are read at each use, so a changed option shows at the next redraw.

#include <string>

#include "JovPlayerSetting.h"

struct TimeCodeDisplay {
  INT displayTimecodeMode = 0;  // 0 relative, 1 absolute 24-hour, 2 absolute 30-hour
  INT tcDropFrame = 0;
  INT tcRound24H = 0;
  INT rcCounterFrame = 0;

  // The settings as they stand now; all off without a settings object.
  static TimeCodeDisplay Read(IJovPlayerSetting* settings);

  // A position in frames of the timeline; origin is the recording's start
  // time of day in frames at the timeline rate, added in the absolute modes.
  std::wstring Position(INT frame, INT origin, INT numerator, INT denominator) const;
  // An OUT point minus an IN point, or a sum of such: no origin, no clock.
  std::wstring Duration(INT frames, INT numerator, INT denominator) const;

 private:
  std::wstring Text(INT frame, INT numerator, INT denominator, bool clock) const;
};
