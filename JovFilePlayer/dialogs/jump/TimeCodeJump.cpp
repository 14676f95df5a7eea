#include "JovFilePlayer/dialogs/jump/TimeCodeJump.h"

#include <algorithm>
#include <limits>

#include "JovFilePlayer/timeline/timecodeedit/TimeCodeFields.h"
#include "platform/text/Format.h"

namespace {

// Frames per step of the frame figure at a nominal rate.
INT FramesPerFigure(INT fps) {
  if (fps > 120) return 4;
  if (fps > 60) return 2;
  return 1;
}

bool IsTimeOfDay(const TimeCodeJumpRules& rules) { return rules.displayMode == 1 || rules.displayMode == 2; }

}  // namespace

TimeCodeJumpRules TimeCodeJumpRules::Read(IJovPlayerSetting* settings, INT numerator, INT denominator,
                                          INT recordStartOffset) {
  TimeCodeJumpRules rules;
  rules.numerator = numerator;
  rules.denominator = denominator;
  rules.recordStartOffset = recordStartOffset;
  if (!settings) return rules;
  rules.showFrames = settings->GetRcCounterFrame() != 0;
  rules.dropFrame = denominator == 1001 && settings->GetTcDropFrame() != 0;
  rules.displayMode = settings->GetDisplayTimecodeMode();
  return rules;
}

std::wstring JumpStartDigits(const TimeCodeJumpRules& rules, INT position) {
  INT64 shown = position;
  if (IsTimeOfDay(rules)) shown += rules.recordStartOffset;
  shown = std::clamp<INT64>(shown, std::numeric_limits<INT>::min(), std::numeric_limits<INT>::max());
  TIME_CODE code{};
  FrameToTimeCode(static_cast<INT>(shown), rules.numerator, rules.denominator, rules.dropFrame ? TRUE : FALSE, &code);
  // A time past midnight reads as the next day's up to the clock's end.
  if (rules.displayMode == 1 && code.hours > 24) code.hours -= 24;
  if (rules.displayMode == 2 && code.hours > 30) code.hours -= 24;
  return platform::FormatWide(L"%02d%02d%02d%02d", code.hours, code.minutes, code.seconds,
                              code.frames / FramesPerFigure(code.fps));
}

INT JumpTargetFrame(const TimeCodeJumpRules& rules, TIME_CODE code) {
  // The field shows a figure of pairs or fours above 60 fps: land on the frame it showed.
  code.frames *= FramesPerFigure(code.fps);
  INT64 frame = TimeCodeToFrame(code);
  if (IsTimeOfDay(rules)) {
    if (frame < rules.recordStartOffset) {
      code.hours += 24;
      frame = TimeCodeToFrame(code);
    }
    frame -= rules.recordStartOffset;
  }
  return static_cast<INT>(std::clamp<INT64>(frame, std::numeric_limits<INT>::min(), std::numeric_limits<INT>::max()));
}
