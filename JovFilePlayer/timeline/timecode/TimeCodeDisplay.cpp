/*
 * Turns frame counts into display text from a copy of the settings. Position adds the origin in
 * the absolute modes and Duration does not; both end in Text, which calls FrameToTimeCode and
 * applies the hour rules to positions alone.
 */
#include "JovFilePlayer/timeline/timecode/TimeCodeDisplay.h"

#include <algorithm>
#include <limits>

#include "JovFilePlayer/timeline/timecode/TimeCode.h"
#include "platform/text/Format.h"

namespace {

// The frame figure of rates above 60 fps counts pairs (61-120) or fours.
INT FrameFigure(const TIME_CODE& code) {
  // Keeps the figure below 60 for rates up to 240 fps: at 120 fps frame 119 shows as 59.
  if (code.fps <= 60) return code.frames;
  if (code.fps <= 120) return code.frames / 2;
  return code.frames / 4;
}

}  // namespace

TimeCodeDisplay TimeCodeDisplay::Read(IJovPlayerSetting* settings) {
  if (!settings) return {};
  return {settings->GetDisplayTimecodeMode(), settings->GetTcDropFrame(), settings->GetTcRound24H(),
          settings->GetRcCounterFrame()};
}

std::wstring TimeCodeDisplay::Position(INT frame, INT origin, INT numerator, INT denominator) const {
  INT64 shown = frame;
  if (displayTimecodeMode != 0) shown += origin;
  // The sum is made in 64 bits and held to the INT range, so a large origin cannot wrap round.
  shown = std::clamp<INT64>(shown, std::numeric_limits<INT>::min(), std::numeric_limits<INT>::max());
  return Text(static_cast<INT>(shown), numerator, denominator, true);
}

std::wstring TimeCodeDisplay::Duration(INT frames, INT numerator, INT denominator) const {
  return Text(frames, numerator, denominator, false);
}

std::wstring TimeCodeDisplay::Text(INT frame, INT numerator, INT denominator, bool clock) const {
  TIME_CODE code{};
  FrameToTimeCode(frame, numerator, denominator, denominator == 1001 && tcDropFrame != 0, &code);
  if (clock) {
    if (tcRound24H) code.hours %= 24;
    // Runs after the wrap at 24: hour 26 wraps to 2 and shows as 26 again, hour 5 shows as 29.
    if (displayTimecodeMode == 2 && code.hours < 6) code.hours += 24;
  }
  if (!rcCounterFrame) return platform::FormatWide(L"%02d:%02d:%02d", code.hours, code.minutes, code.seconds);
  return platform::FormatWide(L"%02d:%02d:%02d%s%02d", code.hours, code.minutes, code.seconds,
                              code.dropFrame ? L";" : L":", FrameFigure(code));
}
