#pragma once
// The seek bar's time ruler as plain arithmetic: label and tick steps for a
// view length, the height level of a frame's tick (whole hours, half hours,
// minutes, seconds, frames; drop-frame minutes start on their first counted
// frame), the frames of a day for views that run past midnight, the label
// texts, and the walk over the visible seconds or frames that says where
// ticks and labels go. The bar paints what the walk returns.

#include <string>
#include <vector>

#include "platform/win/Types.h"

struct RulerSteps {
  INT labelStep = 1;  // seconds
  INT tickStep = 1;   // seconds
  INT frameMode = 0;  // 1: a tick per frame (less than 8 seconds visible)
};

// The steps of a view of viewLength frames at numerator / denominator frames
// per second; a rate that is not positive counts as no seconds visible.
RulerSteps UpdateRulerSteps(INT64 viewLength, INT numerator, INT denominator);

// The rate rounded up to whole frames per second; 0 for a rate that is not positive.
INT64 CeilFps(INT numerator, INT denominator);

// 5 whole hour, 4 half hour, 3 minute, 2 second, 1 frame (frame mode only),
// 0 no tick. Drop-frame counting applies at 1001-denominator rates when
// dropFrame is set.
INT GetTickLevel(INT64 frame, INT frameMode, INT numerator, INT denominator, INT dropFrame);

// Frames from one midnight to the next, drop-frame counting as above.
INT64 GetFramesPerDay(INT numerator, INT denominator, INT dropFrame);

// What the ruler shows and how it counts; the settings are read per paint.
struct RulerView {
  INT64 viewStart = 0;
  INT64 viewLength = 0;
  INT numerator = 0;
  INT denominator = 1;
  RulerSteps steps;
  INT timeCodeOffset = 0;  // frames; added when displayTimecodeMode is not 0
  INT width = 0;           // W: right minus left of the bar
  INT right = 0;           // the bar's right edge
  INT displayTimecodeMode = 0;
  INT tcDropFrame = 0;
  INT tcRound24H = 0;
};

// type 1 seconds, 2 minutes:seconds, 5 and 6 hours:minutes, 7 and 8 hours,
// others hours:minutes:seconds; types 4, 6 and 8 wrap hours at 24. With
// displayTimecodeMode 2 hours below 6 count on from 24.
std::wstring FormatRulerTime(const RulerView& view, INT64 relativeFrame, INT type);
// The type the ruler labels with: 4 with tcRound24H on, else 3.
INT RulerLabelType(const RulerView& view);

// The ruler pixel of a frame relative to the view start: rel x W / (L - 1)
// in integer division, 0 for a view of fewer than 2 frames.
INT64 RulerPixel(const RulerView& view, INT64 relativeFrame);

struct RulerTick {
  INT64 x;
  INT level;
};
struct RulerLabel {
  INT64 x;
  std::wstring text;
};
struct RulerMarks {
  std::vector<RulerTick> ticks;
  std::vector<RulerLabel> labels;
};

// The ticks and labels of the view, in drawing order. labelWidth is the width
// of "00:00:00  " in the ruler font: a label whose span meets one placed
// before it is left out. The seconds walk steps by the tick step (frame
// mode off); the frame walk gives every frame a tick.
RulerMarks TimeRulerMarks(const RulerView& view, INT labelWidth);
RulerMarks FrameRulerMarks(const RulerView& view, INT labelWidth);
