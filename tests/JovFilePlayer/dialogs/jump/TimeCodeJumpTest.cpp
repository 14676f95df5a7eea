// The jump dialog's way from a position to the time code it shows and back.

#include <gtest/gtest.h>

#include "JovFilePlayer/dialogs/jump/TimeCodeJump.h"
#include "JovFilePlayer/timeline/timecodeedit/TimeCodeFields.h"

namespace {

constexpr INT kHour30 = 30 * 3600;

TimeCodeJumpRules Rules(INT numerator, INT denominator, bool showFrames, bool dropFrame, INT mode, INT offset) {
  TimeCodeJumpRules rules;
  rules.numerator = numerator;
  rules.denominator = denominator;
  rules.showFrames = showFrames;
  rules.dropFrame = dropFrame;
  rules.displayMode = mode;
  rules.recordStartOffset = offset;
  return rules;
}

// What the edit reads back from the digits the dialog started it with.
TIME_CODE Typed(const TimeCodeJumpRules& rules, const std::wstring& digits) {
  return ParseTimeCodeFields(digits, NominalFps(rules.numerator, rules.denominator), rules.showFrames, rules.dropFrame);
}

TEST(TimeCodeJump, PositionsShowAsTheirTimeCodesAndComeBackUnchanged) {
  const struct {
    TimeCodeJumpRules rules;
    INT position;
    const wchar_t* digits;
    INT back;
  } cases[] = {
      {Rules(30000, 1001, true, true, 0, 0), 1800, L"00010002", 1800},
      {Rules(30000, 1001, true, true, 0, 0), 17982, L"00100000", 17982},
      {Rules(30000, 1001, true, false, 0, 0), 1800, L"00010000", 1800},
      {Rules(30000, 1001, true, false, 0, 0), 17982, L"00095912", 17982},
      // 24-hour clock from 23:00: two hours in reads one o'clock.
      {Rules(30, 1, true, false, 1, 23 * kHour30), 2 * kHour30, L"01000000", 2 * kHour30},
      // The 30-hour clock keeps 25.
      {Rules(30, 1, true, false, 2, 23 * kHour30), 2 * kHour30, L"25000000", 2 * kHour30},
      // Without a frame field the jump lands on the first frame of the second.
      {Rules(30000, 1001, false, false, 0, 0), 1815, L"00010015", 1800},
      // Above 60 fps the frame field shows pairs, and the jump lands on the frame shown.
      {Rules(120000, 1001, true, true, 0, 0), 7200 + 59, L"00010033", 7200 + 58},
      {Rules(120, 1, true, false, 0, 0), 119, L"00000059", 118},
      {Rules(240, 1, true, false, 0, 0), 239, L"00000059", 236},
      {Rules(60000, 1001, true, true, 0, 0), 3600, L"00010004", 3600},
  };
  for (const auto& c : cases) {
    const std::wstring digits = JumpStartDigits(c.rules, c.position);
    EXPECT_EQ(digits, c.digits) << c.position << " at " << c.rules.numerator << "/" << c.rules.denominator;
    EXPECT_EQ(JumpTargetFrame(c.rules, Typed(c.rules, digits)), c.back) << c.digits;
  }
}

TEST(TimeCodeJump, ATimeOfDayBeforeTheStartIsTheNextDay) {
  const TimeCodeJumpRules rules = Rules(30, 1, true, false, 1, 23 * kHour30);
  // 00:30 on the next day: an hour and a half after the start at 23:00.
  EXPECT_EQ(JumpTargetFrame(rules, Typed(rules, L"00300000")), 90 * 60 * 30);
  EXPECT_EQ(JumpTargetFrame(rules, Typed(rules, L"23300000")), 30 * 60 * 30);
  EXPECT_EQ(JumpTargetFrame(rules, Typed(rules, L"23000000")), 0);
  // Relative time has no start and no next day.
  const TimeCodeJumpRules relative = Rules(30, 1, true, false, 0, 23 * kHour30);
  EXPECT_EQ(JumpTargetFrame(relative, Typed(relative, L"00300000")), 30 * 60 * 30);
  // A drop-frame time of day on the next day keeps its dropped numbers:
  // 00:01:00;02 is an hour and 1800 frames after 23:00:00;00.
  const TimeCodeJumpRules dropFrame = Rules(30000, 1001, true, true, 2, 17982 * 6 * 23);
  EXPECT_EQ(JumpTargetFrame(dropFrame, Typed(dropFrame, L"00010002")), 17982 * 6 + 1800);
}

TEST(TimeCodeJump, TheClocksFoldOnlyPastTheirEnd) {
  const struct {
    INT mode;
    INT hours;
    const wchar_t* digits;
  } cases[] = {
      {1, 24, L"24000000"}, {1, 25, L"01000000"}, {2, 30, L"30000000"}, {2, 31, L"07000000"}, {0, 31, L"31000000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(JumpStartDigits(Rules(1, 1, true, false, c.mode, 0), c.hours * 3600), c.digits) << c.mode << c.hours;
}

}  // namespace
