/*
 * Turns a view of the timeline into tick and label positions for a time ruler. The view's length
 * in seconds selects a row of steps; one walk then goes over whole seconds, the other over single
 * frames. Both walks count from the view start plus the time code offset, grade each position by
 * its time code and convert it to a pixel. They begin somewhat left of the view, so that a label
 * whose tick is already off screen can still show. Labels are placed first come, first served,
 * which makes the walking order matter.
 */
#include "JovFilePlayer/timeline/seekbar/SeekBarRuler.h"

#include <algorithm>
#include <cstdlib>

#include "JovFilePlayer/timeline/timecode/TimeCode.h"
#include "platform/text/Format.h"

namespace {

constexpr INT64 kSecondsPerDay = 86400;

// Each tickStep must divide its row's labelStep, because the walk over seconds places a label only
// where a tick falls.
struct StepRow {
  INT64 fromSeconds;
  INT labelStep;
  INT tickStep;
};

// Rows from the longest view down; the first row whose start the view reaches wins.
constexpr StepRow kStepRows[] = {
    {43200, 10800, 3600}, {21600, 7200, 3600}, {10800, 3600, 1800}, {7200, 1800, 600}, {3600, 600, 300},
    {1800, 600, 120},     {1200, 300, 60},     {480, 120, 60},      {180, 60, 30},     {60, 30, 10},
    {30, 10, 2},          {15, 5, 1},          {8, 2, 1},
};

bool UsesDropFrame(INT denominator, INT dropFrame) { return denominator == 1001 && dropFrame != 0; }

// Frames dropped per minute but every tenth in drop-frame counting at this
// nominal rate; 0 where the rate does not drop frames.
INT64 DroppedPerMinute(INT64 fps) {
  switch (fps) {
    case 30:
      return 2;
    case 60:
      return 4;
    case 120:
      return 8;
    default:
      return 0;
  }
}

TIME_CODE TimeCodeOf(INT64 frame, INT numerator, INT denominator, INT dropFrame) {
  TIME_CODE code{};
  FrameToTimeCode(static_cast<INT>(frame), numerator, denominator, UsesDropFrame(denominator, dropFrame), &code);
  return code;
}

INT64 SecondsOf(const TIME_CODE& code) { return INT64{code.hours} * 3600 + INT64{code.minutes} * 60 + code.seconds; }

INT64 BaseFrame(const RulerView& view) {
  return view.viewStart + (view.displayTimecodeMode != 0 ? view.timeCodeOffset : 0);
}

// Places a label unless its span meets one placed before.
void PlaceLabel(RulerMarks& marks, INT64 x, std::wstring text, INT labelWidth) {
  // Spans are half open: with a width of 60, a label at 3 leaves room for the next one at 63.
  for (const RulerLabel& placed : marks.labels)
    if (x < placed.x + labelWidth && placed.x < x + labelWidth) return;
  marks.labels.push_back({x, std::move(text)});
}

void WalkSeconds(const RulerView& view, INT labelWidth, RulerMarks& marks) {
  const INT64 fps = CeilFps(view.numerator, view.denominator);
  const INT64 base = BaseFrame(view);
  const INT64 length = view.viewLength;
  const INT labelType = RulerLabelType(view);
  // Placed before the walk, so the timeline's first label wins over any that would overlap it.
  if (view.viewStart == 0) marks.labels.push_back({3, FormatRulerTime(view, 0, labelType)});

  const INT64 labelStep = std::max(view.steps.labelStep, 1);
  const INT64 tickStep = std::max(view.steps.tickStep, 1);
  const INT64 first = SecondsOf(TimeCodeOf(base, view.numerator, view.denominator, view.tcDropFrame));
  // Goes back to a label step and then one more: second 95 with steps of 30 starts at 60. The step
  // table keeps this lead-in within the view length (at most 59 seconds for a 60 second view); a
  // longer one would be taken for a run past midnight below and end the walk at once.
  const INT64 start = std::max<INT64>(0, first - (labelStep + first % labelStep));
  const INT64 last = SecondsOf(TimeCodeOf(base + length, view.numerator, view.denominator, view.tcDropFrame));
  // An end that comes out before the start means the time code wrapped at midnight, so the end
  // moves on by a day.
  const INT64 end = last + 1 < start ? last + kSecondsPerDay + 1 : last + 1;
  const INT64 dropped = UsesDropFrame(view.denominator, view.tcDropFrame) && fps > 0 ? DroppedPerMinute(fps) : INT64{0};
  const INT64 framesPerDay = GetFramesPerDay(view.numerator, view.denominator, view.tcDropFrame);

  for (INT64 i = start; i < end; i += tickStep) {
    // Using i - 1 puts a minute's own second on its first counted frame. In 30 fps drop-frame, i =
    // 60 gives frame 1800, which is 00:01:00;02, and i = 61 gives 1830 - 2 = 1828, which is
    // 00:01:01;00.
    const INT64 minutes = (i - 1) / 60;
    const INT64 frame = fps * i - dropped * (minutes - minutes / 10);
    INT64 relative = frame - base;
    // A view that runs past midnight counts on into the next day.
    if (length < std::llabs(relative)) relative += framesPerDay;
    if (relative >= length) break;
    const INT level = GetTickLevel(frame, 0, view.numerator, view.denominator, view.tcDropFrame);
    const INT64 x = RulerPixel(view, relative);
    if (x >= 0 && x <= view.right) marks.ticks.push_back({x, level});
    if ((i % kSecondsPerDay) % labelStep == 0 && level > 1)
      PlaceLabel(marks, x + 3, FormatRulerTime(view, relative, labelType), labelWidth);
  }
}

void WalkFrames(const RulerView& view, INT labelWidth, RulerMarks& marks) {
  const INT64 fps = CeilFps(view.numerator, view.denominator);
  const INT64 base = BaseFrame(view);
  const INT64 length = view.viewLength;
  const INT labelType = RulerLabelType(view);
  const INT64 framesPerDay = GetFramesPerDay(view.numerator, view.denominator, view.tcDropFrame);
  INT64 relative = 0;
  // A view longer than a second starts up to one second early, but not before time code zero. The
  // whole second met there has its label pinned to pixel 0 by the clamp below.
  if (length > fps) relative = base >= fps ? -fps : -base;
  for (;; ++relative) {
    const INT64 shifted = std::llabs(relative) > length ? relative + framesPerDay : relative;
    if (shifted >= length) break;
    const INT level =
        GetTickLevel(base + shifted, view.steps.frameMode, view.numerator, view.denominator, view.tcDropFrame);
    const INT64 x = RulerPixel(view, shifted);
    if (x >= 0 && x <= view.right) marks.ticks.push_back({x, level});
    if (level > 1)
      PlaceLabel(marks, std::clamp<INT64>(x + 3, 0, view.right), FormatRulerTime(view, shifted, labelType), labelWidth);
  }
}

}  // namespace

RulerSteps UpdateRulerSteps(INT64 viewLength, INT numerator, INT denominator) {
  // 1800 frames at 30/1 are 60 seconds, which selects labels every 30 seconds and ticks every 10.
  const INT64 seconds = numerator > 0 && denominator > 0 ? viewLength * denominator / numerator : 0;
  for (const StepRow& row : kStepRows)
    if (seconds >= row.fromSeconds) return RulerSteps{row.labelStep, row.tickStep, 0};
  return RulerSteps{1, 1, 1};
}

INT64 CeilFps(INT numerator, INT denominator) {
  if (numerator <= 0 || denominator <= 0) return 0;
  // 30000/1001 gives 31000 / 1001 = 30, the nominal rate that time codes count in.
  return (INT64{numerator} + denominator - 1) / denominator;
}

INT GetTickLevel(INT64 frame, INT frameMode, INT numerator, INT denominator, INT dropFrame) {
  const TIME_CODE code = TimeCodeOf(frame, numerator, denominator, dropFrame);
  if (code.frames != 0) {
    // Drop-frame minutes but every tenth start on their first counted frame.
    const bool minuteStart = code.dropFrame && (code.fps == 30 || code.fps == 60) &&
                             code.frames == (code.fps == 60 ? 4 : 2) && code.seconds == 0 && code.minutes % 10 != 0;
    // Within a second only frame mode draws a tick; a drop-frame minute start goes on to be graded
    // like frame 0.
    if (!minuteStart) return frameMode ? 1 : 0;
  }
  if (code.seconds != 0) return 2;
  if (code.minutes == 30) return 4;
  if (code.minutes != 0) return 3;
  return 5;
}

INT64 GetFramesPerDay(INT numerator, INT denominator, INT dropFrame) {
  const INT64 fps = CeilFps(numerator, denominator);
  // Drop-frame at 30 nominal frames gives 2592000 - 2 * 1296 = 2589408.
  INT64 frames = fps * kSecondsPerDay;
  // Ten minutes in every hour keep their frames: 9 x 24 x 6 minutes drop theirs.
  if (UsesDropFrame(denominator, dropFrame)) frames -= DroppedPerMinute(fps) * 1296;
  return frames;
}

INT RulerLabelType(const RulerView& view) { return view.tcRound24H ? 4 : 3; }

std::wstring FormatRulerTime(const RulerView& view, INT64 relativeFrame, INT type) {
  if (view.numerator <= 0 || view.denominator <= 0) return L"";
  // Adds about half a second of frames, so that a second's first frame does not fall into the
  // second before. At 30000/1001, frame 17982 is 599.9994 seconds and would read 00:09:59; with 14
  // frames added it reads 00:10:00.
  const INT64 frames = relativeFrame + BaseFrame(view) + INT64{view.numerator / view.denominator} / 2;
  const INT64 total = frames * view.denominator / view.numerator;
  INT64 hours = total / 3600;
  const INT minutes = static_cast<INT>(total % 3600 / 60);
  const INT seconds = static_cast<INT>(total % 60);
  if (type == 4 || type == 6 || type == 8) hours %= 24;
  // Runs after the wrap at 24, so with type 4 hour 25 first becomes 1 and then 25 again.
  if (view.displayTimecodeMode == 2 && hours < 6) hours += 24;
  const INT h = static_cast<INT>(hours);
  switch (type) {
    case 1:
      return platform::FormatWide(L"%02d", seconds);
    case 2:
      return platform::FormatWide(L"%02d:%02d", minutes, seconds);
    case 5:
    case 6:
      return platform::FormatWide(L"%02d:%02d", h, minutes);
    case 7:
    case 8:
      return platform::FormatWide(L"%02d", h);
    default:
      return platform::FormatWide(L"%02d:%02d:%02d", h, minutes, seconds);
  }
}

INT64 RulerPixel(const RulerView& view, INT64 relativeFrame) {
  if (view.viewLength < 2) return 0;
  return relativeFrame * view.width / (view.viewLength - 1);
}

RulerMarks TimeRulerMarks(const RulerView& view, INT labelWidth) {
  RulerMarks marks;
  // Both walks divide by the rate and need a positive length; without them the marks stay empty.
  if (view.viewLength > 0 && CeilFps(view.numerator, view.denominator) > 0) WalkSeconds(view, labelWidth, marks);
  return marks;
}

RulerMarks FrameRulerMarks(const RulerView& view, INT labelWidth) {
  RulerMarks marks;
  if (view.viewLength > 0 && CeilFps(view.numerator, view.denominator) > 0) WalkFrames(view, labelWidth, marks);
  return marks;
}
