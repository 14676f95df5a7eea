// Frame counts as time codes, and the display's texts against libavutil's
// time-code strings for every frame of a day.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <tuple>

extern "C" {
#include <libavutil/timecode.h>
}

#include "JovFilePlayer/timeline/timecode/TimeCode.h"
#include "JovFilePlayer/timeline/timecode/TimeCodeDisplay.h"

namespace {

// The code's values stand in the order dropFrame, fps, hours, minutes, seconds, frames. Its
// dropFrame says whether drop-frame counting was applied, which can differ from the request in the
// row's own dropFrame.
struct Expected {
  INT frame, numerator, denominator;
  BOOL dropFrame;
  TIME_CODE code;
};

// Drop-frame skips two numbers a minute at 30 fps, except in every tenth minute: ten minutes are
// 10 * 1800 - 9 * 2 = 17982 frames, and an hour is 6 * 17982 = 107892. At 60 fps four numbers are
// skipped and at 120 eight. The fps field holds the rounded rate, 30 for 30000/1001. Frames are
// not halved here as the display does: 119 at 120 fps stays 119.
TEST(FrameToTimeCode, KnownFramesAtTheCommonRates) {
  const Expected cases[] = {
      {17982, 30000, 1001, TRUE, {1, 30, 0, 10, 0, 0}},
      {1800, 30000, 1001, TRUE, {1, 30, 0, 1, 0, 2}},
      {1799, 30000, 1001, TRUE, {1, 30, 0, 0, 59, 29}},
      {1800, 30000, 1001, FALSE, {0, 30, 0, 1, 0, 0}},
      {107892, 30000, 1001, TRUE, {1, 30, 1, 0, 0, 0}},
      {3598, 60000, 1001, TRUE, {1, 60, 0, 0, 59, 58}},
      {3600, 60000, 1001, TRUE, {1, 60, 0, 1, 0, 4}},
      {7200, 120000, 1001, TRUE, {1, 120, 0, 1, 0, 8}},
      {119, 120, 1, FALSE, {0, 120, 0, 0, 0, 119}},
      // Drop-frame counting only at 1001 rates of 30, 60 or 120 fps.
      {1800, 25, 1, TRUE, {0, 25, 0, 1, 12, 0}},
      {1800, 24000, 1001, TRUE, {0, 24, 0, 1, 15, 0}},
      {1800, 30, 1, TRUE, {0, 30, 0, 1, 0, 0}},
      // Hours are not wrapped.
      {25 * 3600 * 25, 25, 1, FALSE, {0, 25, 25, 0, 0, 0}},
  };
  for (const Expected& c : cases) {
    // Starts at -1 in each field, a value no row expects, so a field the function fails to write
    // is caught.
    TIME_CODE code{-1, -1, -1, -1, -1, -1};
    FrameToTimeCode(c.frame, c.numerator, c.denominator, c.dropFrame, &code);
    const std::string where = std::to_string(c.frame) + " at " + std::to_string(c.numerator) + "/" +
                              std::to_string(c.denominator) + (c.dropFrame ? " drop" : "");
    EXPECT_EQ(code.dropFrame, c.code.dropFrame) << where;
    EXPECT_EQ(code.fps, c.code.fps) << where;
    EXPECT_EQ(code.hours, c.code.hours) << where;
    EXPECT_EQ(code.minutes, c.code.minutes) << where;
    EXPECT_EQ(code.seconds, c.code.seconds) << where;
    EXPECT_EQ(code.frames, c.code.frames) << where;
  }
}

// Zero and negative terms are treated alike. The record starts at -1, so the zeros must have been
// written by the call and not left over.
TEST(FrameToTimeCode, ARateTermThatIsNotPositiveGivesAnAllZeroRecord) {
  const std::pair<INT, INT> rates[] = {{0, 1001}, {30000, 0}, {0, 0}, {-30000, 1001}, {30000, -1001}};
  for (const auto& [numerator, denominator] : rates) {
    TIME_CODE code{-1, -1, -1, -1, -1, -1};
    FrameToTimeCode(1800, numerator, denominator, TRUE, &code);
    EXPECT_EQ(code.dropFrame, 0);
    EXPECT_EQ(code.fps, 0);
    EXPECT_EQ(code.hours, 0);
    EXPECT_EQ(code.minutes, 0);
    EXPECT_EQ(code.seconds, 0);
    EXPECT_EQ(code.frames, 0) << numerator << "/" << denominator;
  }
}

// 2147483647 frames at as many frames a second are exactly one second. At 1 fps they are 596523
// hours, which shows that the hours field is not held to two digits.
TEST(FrameToTimeCode, TheLargestFrameAtTheLargestRateDoesNotOverflow) {
  constexpr INT kMax = std::numeric_limits<INT>::max();
  TIME_CODE code{};
  FrameToTimeCode(kMax, kMax, 1, FALSE, &code);
  EXPECT_EQ(code.fps, kMax);
  EXPECT_EQ(code.hours, 0);
  EXPECT_EQ(code.seconds, 1);
  EXPECT_EQ(code.frames, 0);
  FrameToTimeCode(kMax, 1, 1, FALSE, &code);
  EXPECT_EQ(code.hours, kMax / 3600);
}

// libavutil's text of the frame: "hh:mm:ss:ff", ";" before the frames when
// counting drop-frame.
class DayOfFrames : public ::testing::TestWithParam<std::tuple<INT, INT, bool>> {};

// Walks a whole day at one rate. The numeric fields are compared for each frame, the display's
// text only for a sample of them.
TEST_P(DayOfFrames, EveryFrameReadsAsLibavutilWritesIt) {
  const auto [numerator, denominator, dropFrame] = GetParam();
  // libavutil allows drop-frame counting only at the 1001 rates, where the
  // display applies it.
  const bool libavDrop = dropFrame && denominator == 1001;
  AVTimecode timecode{};
  // The start frame is 0, so the frame number passed later is the position itself. A rate
  // libavutil refuses ends the test here.
  ASSERT_EQ(av_timecode_init(&timecode, AVRational{numerator, denominator}, libavDrop ? AV_TIMECODE_FLAG_DROPFRAME : 0,
                             0, nullptr),
            0);

  // Mode 0 without the 24-hour wrap but with frames: the text then depends on the frame count
  // alone, as libavutil's does.
  const TimeCodeDisplay display{0, dropFrame ? 1 : 0, 0, 1};
  // Needs 64 bits in between: 24 * 3600 * 30000 is 2592000000, more than an INT holds. Divided by
  // 1001 it gives 2589410 frames, two more than a drop-frame day of 144 * 17982, so that run ends
  // just past 24:00:00;00.
  const INT frames = static_cast<INT>(INT64{24} * 3600 * numerator / denominator);
  char theirs[AV_TIMECODE_STR_SIZE];
  std::string ours;
  int mismatches = 0;
  // Reads two digits at a fixed offset. The fields start at 0, 3, 6 and 9 and the last separator
  // is at 8, which holds while the hours have two digits.
  auto field = [&theirs](int at) { return (theirs[at] - '0') * 10 + (theirs[at + 1] - '0'); };
  // Gives up after five mismatches, so a mistake in the counting does not report millions of
  // frames.
  for (INT frame = 0; frame < frames && mismatches < 5; ++frame) {
    av_timecode_make_string(&timecode, theirs, frame);
    // Every frame's fields; the whole text, which costs far more to make,
    // at the first frames of the first and last second of every minute
    // (where frame numbers are dropped) and at every sixteenth frame.
    TIME_CODE code{};
    FrameToTimeCode(frame, numerator, denominator, libavDrop, &code);
    bool same = code.hours == field(0) && code.minutes == field(3) && code.seconds == field(6) &&
                code.frames == field(9) && (code.dropFrame ? ';' : ':') == theirs[8];
    if (same && ((code.frames < 4 && (code.seconds == 0 || code.seconds == 59)) || frame % 16 == 0)) {
      const std::wstring text = display.Position(frame, 0, numerator, denominator);
      // Narrowing character by character is enough, as a time code holds only ASCII digits and
      // separators.
      ours.assign(text.begin(), text.end());
      same = ours == theirs;
    }
    if (!same) {
      ++mismatches;
      // Made again because the mismatch may have been found in the fields alone, before any text
      // was built.
      const std::wstring text = display.Position(frame, 0, numerator, denominator);
      ADD_FAILURE() << "frame " << frame << ": " << std::string(text.begin(), text.end()) << ", libavutil " << theirs;
    }
  }
}

using Rate = std::tuple<INT, INT, bool>;

// GoogleTest accepts only letters, digits and underscores in these names, and each must be unique,
// hence "30000_1001_drop" and not "30000/1001".
std::string RateName(const ::testing::TestParamInfo<Rate>& rate) {
  const auto [numerator, denominator, drop] = rate.param;
  return std::to_string(numerator) + "_" + std::to_string(denominator) + (drop ? "_drop" : "_nondrop");
}

// 25 fps runs with drop-frame asked for as well, to check that the display ignores the wish there
// and agrees with libavutil's plain count.
INSTANTIATE_TEST_SUITE_P(TimeCode, DayOfFrames,
                         ::testing::Values(Rate(30000, 1001, true), Rate(30000, 1001, false), Rate(60000, 1001, true),
                                           Rate(60000, 1001, false), Rate(25, 1, true), Rate(25, 1, false)),
                         RateName);

}  // namespace
