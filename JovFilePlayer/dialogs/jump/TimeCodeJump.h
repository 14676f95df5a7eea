#pragma once
// How the time-code jump dialog turns the player's position into the time
// code it shows and a typed time code back into a position: relative or as
// a time of day after the recording's start, with drop-frame numbering, and
// a typed time earlier than the start read as the next day.

#include <string>

#include "JovFilePlayer/timeline/timecode/TimeCode.h"
#include "JovPlayerSetting.h"

struct TimeCodeJumpRules {
  INT numerator = 30000;
  INT denominator = 1001;
  bool showFrames = false;
  // Drop-frame notation wanted; only at a rate with denominator 1001.
  bool dropFrame = false;
  // 0 relative, 1 time of day on a 24-hour clock, 2 on a 30-hour clock.
  INT displayMode = 0;
  // The recording's start time of day in frames at the timeline rate.
  INT recordStartOffset = 0;

  // The settings as they stand now; all off without a settings object.
  static TimeCodeJumpRules Read(IJovPlayerSetting* settings, INT numerator, INT denominator, INT recordStartOffset);
};

// The digits "%02d%02d%02d%02d" (hours, minutes, seconds, frame figure) of a
// position; above 60 fps the frame figure counts pairs of frames, above 120
// fours, as every time-code display does.
std::wstring JumpStartDigits(const TimeCodeJumpRules& rules, INT position);

// The position a time code names, its frame field being a frame figure as
// JumpStartDigits shows it.
INT JumpTargetFrame(const TimeCodeJumpRules& rules, TIME_CODE code);
