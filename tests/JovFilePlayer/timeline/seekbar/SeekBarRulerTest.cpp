// The ruler's arithmetic: steps per view length, tick levels with the
// drop-frame minute start, frames per day, every label form, the walk over
// seconds (drop-frame placement, labels that would overlap, midnight) and
// over frames.

#include "JovFilePlayer/timeline/seekbar/SeekBarRuler.h"

#include <gtest/gtest.h>

namespace {

// Checks the ruler's functions against frames worked out by hand. ViewOf builds a view whose steps
// come from UpdateRulerSteps for the same length and rate, and the tests then set the time code
// fields they need before asking for marks or texts. The steps are worked out once, so a test that
// changed the length or the rate afterwards would walk with steps that no longer fit.
// TimeRulerMarks and FrameRulerMarks both return ticks and labels, and the tests compare their
// positions, levels and order.
RulerView ViewOf(INT64 start, INT64 length, INT numerator, INT denominator, INT width) {
  RulerView view;
  view.viewStart = start;
  view.viewLength = length;
  view.numerator = numerator;
  view.denominator = denominator;
  view.steps = UpdateRulerSteps(length, numerator, denominator);
  view.width = width;
  view.right = width;
  return view;
}

// Keeps the labels in the order they were emitted, not by position, so a comparison also pins the
// order of the walk.
std::vector<std::wstring> Texts(const RulerMarks& marks) {
  std::vector<std::wstring> texts;
  for (const RulerLabel& label : marks.labels) texts.push_back(label.text);
  return texts;
}

// The rows stand in pairs on the two sides of each threshold: 7 and 8 seconds part frame mode from
// the two-second labels, 14 and 15 those from the five-second ones.
TEST(SeekBarRulerTest, StepsFollowTheVisibleSeconds) {
  struct Case {
    INT64 seconds;
    INT label, tick, frameMode;
  };
  const Case cases[] = {{0, 1, 1, 1},
                        {7, 1, 1, 1},
                        {8, 2, 1, 0},
                        {14, 2, 1, 0},
                        {15, 5, 1, 0},
                        {29, 5, 1, 0},
                        {30, 10, 2, 0},
                        {59, 10, 2, 0},
                        {60, 30, 10, 0},
                        {179, 30, 10, 0},
                        {180, 60, 30, 0},
                        {479, 60, 30, 0},
                        {480, 120, 60, 0},
                        {1199, 120, 60, 0},
                        {1200, 300, 60, 0},
                        {1799, 300, 60, 0},
                        {1800, 600, 120, 0},
                        {3599, 600, 120, 0},
                        {3600, 600, 300, 0},
                        {7199, 600, 300, 0},
                        {7200, 1800, 600, 0},
                        {10799, 1800, 600, 0},
                        {10800, 3600, 1800, 0},
                        {21599, 3600, 1800, 0},
                        {21600, 7200, 3600, 0},
                        {43199, 7200, 3600, 0},
                        {43200, 10800, 3600, 0},
                        {400000, 10800, 3600, 0}};
  for (const Case& c : cases) {
    // At 25/1 the length is a whole number of seconds, so no row depends on rounding.
    const RulerSteps steps = UpdateRulerSteps(c.seconds * 25, 25, 1);
    EXPECT_EQ(steps.labelStep, c.label) << c.seconds;
    EXPECT_EQ(steps.tickStep, c.tick) << c.seconds;
    EXPECT_EQ(steps.frameMode, c.frameMode) << c.seconds;
  }
  // 239 frames at 30000/1001 are 7 whole seconds; 240 are 8.
  EXPECT_EQ(UpdateRulerSteps(239, 30000, 1001).frameMode, 1);
  // 240 x 1001 / 30000 is 8.008, just past the threshold, while 239 frames give 7.97 and count as
  // 7.
  EXPECT_EQ(UpdateRulerSteps(240, 30000, 1001).labelStep, 2);
  // A zero numerator gives no rate to count seconds with. However long the view is, the answer is
  // frame mode and not a division by zero.
  EXPECT_EQ(UpdateRulerSteps(100000, 0, 1).frameMode, 1);
}

TEST(SeekBarRulerTest, TickLevelsCountDropFrameMinutesFromTheirFirstFrame) {
  struct Case {
    INT64 frame;
    // GetTickLevel takes frameMode as its second argument, while the rows list it after the
    // drop-frame flag.
    INT numerator, denominator, dropFrame, frameMode, level;
  };
  // Level 0 is no tick, 1 a frame, 2 a second, 3 a minute, 4 a half hour and 5 an hour. Ten
  // drop-frame minutes at 30 hold 18000 - 9 x 2 = 17982 frames, so 00:11:00;02 is frame 17982 +
  // 1800 = 19782 and the half hour is 3 x 17982 = 53946.
  const Case cases[] = {
      {0, 30000, 1001, 1, 0, 5},             // 00:00:00;00
      {1, 30000, 1001, 1, 0, 0},             // a frame between seconds
      {1, 30000, 1001, 1, 1, 1},             // ... gets the short tick in frame mode
      {30, 30000, 1001, 1, 0, 2},            // 00:00:01;00
      {1799, 30000, 1001, 1, 0, 0},          // 00:00:59;29
      {1800, 30000, 1001, 1, 0, 3},          // 00:01:00;02, the minute's first frame
      {1801, 30000, 1001, 1, 0, 0},          // 00:01:00;03
      {17982, 30000, 1001, 1, 0, 3},         // 00:10:00;00 keeps its frames
      {19782, 30000, 1001, 1, 0, 3},         // 00:11:00;02
      {19780, 30000, 1001, 1, 0, 0},         // 00:10:59;28
      {53946, 30000, 1001, 1, 0, 4},         // 00:30:00;00
      {53946 + 1800, 30000, 1001, 1, 0, 3},  // 00:31:00;02
      {107892, 30000, 1001, 1, 0, 5},        // 01:00:00;00
      {1800, 30000, 1001, 0, 0, 3},          // without drop-frame counting: 00:01:00:00
      {1798, 30000, 1001, 0, 0, 0},          // 00:00:59:28
      {3600, 60000, 1001, 1, 0, 3},          // 00:01:00;04 at 60
      {3598, 60000, 1001, 1, 0, 0},
      {1500, 25, 1, 1, 0, 3},   // other rates never drop
      {45000, 25, 1, 1, 0, 4},  // half past at 25
      {67500, 25, 1, 1, 0, 3},  // 00:45:00 is a minute like any other
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetTickLevel(c.frame, c.frameMode, c.numerator, c.denominator, c.dropFrame), c.level) << c.frame;
}

// A day has 1440 minutes, of which the 144 divisible by ten drop nothing. The other 1296 drop 2
// frames at 30, 4 at 60 and 8 at 120, which gives 2592, 5184 and 10368. At 24000/1001 and 25 the
// drop-frame flag changes nothing.
TEST(SeekBarRulerTest, ADayHoldsTheFramesOfItsCounting) {
  EXPECT_EQ(GetFramesPerDay(30000, 1001, 1), 30 * 86400 - 2592);
  EXPECT_EQ(GetFramesPerDay(30000, 1001, 0), 30 * 86400);
  EXPECT_EQ(GetFramesPerDay(60000, 1001, 1), 60 * 86400 - 5184);
  EXPECT_EQ(GetFramesPerDay(120000, 1001, 1), 120 * 86400 - 10368);
  EXPECT_EQ(GetFramesPerDay(24000, 1001, 1), 24 * 86400);
  EXPECT_EQ(GetFramesPerDay(25, 1, 1), 25 * 86400);
}

TEST(SeekBarRulerTest, LabelsTakeEveryFormAndRoundToTheNearestSecond) {
  RulerView view = ViewOf(0, 100, 25, 1, 1000);
  const INT64 late = INT64{26 * 3600 + 3 * 60 + 4} * 25;  // 26:03:04
  struct Case {
    INT type, mode;
    const wchar_t* text;
  };
  // Types 4, 6 and 8 wrap the hour at 24 in mode 0, so 26 becomes 02. In mode 2 the same types
  // leave 26 as it is.
  const Case cases[] = {{1, 0, L"04"},       {2, 0, L"03:04"},    {3, 0, L"26:03:04"}, {4, 0, L"02:03:04"},
                        {5, 0, L"26:03"},    {6, 0, L"02:03"},    {7, 0, L"26"},       {8, 0, L"02"},
                        {9, 0, L"26:03:04"}, {4, 2, L"26:03:04"}, {8, 2, L"26"},       {3, 2, L"26:03:04"}};
  for (const Case& c : cases) {
    view.displayTimecodeMode = c.mode;
    EXPECT_EQ(FormatRulerTime(view, late, c.type), c.text) << c.type << " " << c.mode;
  }
  // An hour and a half after midnight on the 30-hour clock.
  view.displayTimecodeMode = 2;
  EXPECT_EQ(FormatRulerTime(view, 5400 * 25, 3), L"25:30:00");
  view.displayTimecodeMode = 0;
  // 12 frames at 25 are 0.48 seconds and round down to 0; 13 are 0.52 and round up to 1.
  EXPECT_EQ(FormatRulerTime(view, 12, 3), L"00:00:00");
  EXPECT_EQ(FormatRulerTime(view, 13, 3), L"00:00:01");
  // The record start counts only in the time-of-day modes.
  view.timeCodeOffset = 250;
  EXPECT_EQ(FormatRulerTime(view, 0, 3), L"00:00:00");
  view.displayTimecodeMode = 1;
  // The offset of 250 frames is 10 seconds at 25.
  EXPECT_EQ(FormatRulerTime(view, 0, 3), L"00:00:10");
  view.tcRound24H = 1;
  // With rounding to 24 hours on, the type chosen is the full form that wraps the hour.
  EXPECT_EQ(RulerLabelType(view), 4);
}

TEST(SeekBarRulerTest, SecondTicksSitOnTheFramesThatCarryEachSecond) {
  // 20 seconds from 00:00:50 at one pixel per frame, across minute 1.
  for (const INT dropFrame : {1, 0}) {
    // 600 frames span 599 steps, so a width of 599 puts each frame on its own pixel and a tick's x
    // is its frame minus 1500.
    RulerView view = ViewOf(1500, 600, 30000, 1001, 599);
    view.tcDropFrame = dropFrame;
    // The view ends at frame 2099. With dropped frames 00:01:10 is frame 2098 and just fits;
    // without them it is 2100 and falls outside.
    const RulerMarks marks = TimeRulerMarks(view, 40);
    std::vector<INT64> xs;
    for (const RulerTick& tick : marks.ticks) xs.push_back(tick.x);
    // Dropped frames let one more second into the view.
    ASSERT_EQ(xs.size(), dropFrame ? 21u : 20u);
    EXPECT_EQ(xs[9], 270);   // 00:00:59
    EXPECT_EQ(xs[10], 300);  // 00:01:00: frame 1800 either way
    // 00:01:01 is frame 1828 when frames 1800 and 1801 are not counted.
    EXPECT_EQ(xs[11], dropFrame ? 328 : 330);
    EXPECT_EQ(marks.ticks[10].level, 3);
  }
}

// At a width of 25 the label 20 pixels after the first is left out, but the next one, 40 pixels
// away, is kept: distance counts from the last label kept, not from the one left out.
TEST(SeekBarRulerTest, ALabelThatWouldMeetAnotherIsLeftOut) {
  // 10 seconds over 100 pixels: two-second labels 20 pixels apart.
  const RulerView view = ViewOf(0, 250, 25, 1, 100);
  EXPECT_EQ(Texts(TimeRulerMarks(view, 15)),
            (std::vector<std::wstring>{L"00:00:00", L"00:00:02", L"00:00:04", L"00:00:06", L"00:00:08"}));
  // Labels 25 pixels wide keep every other one.
  EXPECT_EQ(Texts(TimeRulerMarks(view, 25)), (std::vector<std::wstring>{L"00:00:00", L"00:00:04", L"00:00:08"}));
}

TEST(SeekBarRulerTest, AViewPastMidnightCountsOnIntoTheNextDay) {
  // From 23:59:50 of the record time, 20 seconds.
  RulerView view = ViewOf(0, 500, 25, 1, 1000);
  view.timeCodeOffset = 86390 * 25;
  view.displayTimecodeMode = 1;
  view.tcRound24H = 1;
  RulerMarks marks = TimeRulerMarks(view, 40);
  // The label of the view's left edge comes first. The walk then starts one label step before the
  // view, at 23:59:45, and 23:59:50 is not repeated.
  EXPECT_EQ(Texts(marks), (std::vector<std::wstring>{L"23:59:50", L"23:59:45", L"23:59:55", L"00:00:00", L"00:00:05"}));
  ASSERT_EQ(marks.ticks.size(), 20u);
  // Ten one-second ticks after 23:59:50 comes midnight, which has the level of a full hour.
  EXPECT_EQ(marks.ticks[10].level, 5);
  EXPECT_EQ(marks.ticks[10].x, 250 * 1000 / 499);
  // Mode 2 counts on past 24 although tcRound24H is still set.
  view.displayTimecodeMode = 2;
  marks = TimeRulerMarks(view, 40);
  EXPECT_EQ(Texts(marks), (std::vector<std::wstring>{L"23:59:50", L"23:59:45", L"23:59:55", L"24:00:00", L"24:00:05"}));
}

TEST(SeekBarRulerTest, AShortViewTicksEveryFrameAndLabelsWholeSeconds) {
  // 100 frames are 4 seconds, short enough for frame mode, and 990 pixels over 99 steps make 10
  // pixels per frame.
  RulerView view = ViewOf(60, 100, 25, 1, 990);
  ASSERT_EQ(view.steps.frameMode, 1);
  const RulerMarks marks = FrameRulerMarks(view, 40);
  ASSERT_EQ(marks.ticks.size(), 100u);
  int seconds = 0;
  for (std::size_t r = 0; r < marks.ticks.size(); ++r) {
    EXPECT_EQ(marks.ticks[r].x, static_cast<INT64>(r) * 10);
    const bool whole = (60 + r) % 25 == 0;
    EXPECT_EQ(marks.ticks[r].level, whole ? 2 : 1) << r;
    seconds += whole;
  }
  // Frames 75, 100, 125 and 150 are the whole seconds in view. Frame 60 lies inside second 2,
  // whose first frame, 50, is out of view, so there is one more label than there are second ticks.
  EXPECT_EQ(seconds, 4);
  // The second the view starts in is labelled at its left edge.
  EXPECT_EQ(Texts(marks), (std::vector<std::wstring>{L"00:00:02", L"00:00:03", L"00:00:04", L"00:00:05", L"00:00:06"}));
  EXPECT_EQ(marks.labels.front().x, 0);
}

}  // namespace
