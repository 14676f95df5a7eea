// The display rules of time codes, driven by the real player settings.

#include <gtest/gtest.h>

#include "JovFilePlayer/timeline/timecode/TimeCodeDisplay.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "platform/text/Path.h"
#include "support/FakeProduct.h"
#include "support/RecordingLogWriter.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// 25 hours in seconds, 90000. At a rate of 1/1 a frame lasts one second, so it also serves as a
// frame count.
constexpr INT kHour25 = 25 * 3600;

// One row of the table. The braces of display hold displayTimecodeMode, tcDropFrame, tcRound24H
// and rcCounterFrame in that order.
struct Shown {
  TimeCodeDisplay display;
  INT frame, origin, numerator, denominator;
  const wchar_t* text;
};

// Some rows worked out: frame 1800 at 25 fps is 72 seconds, 00:01:12. Frame 119 shows 119 / 2 = 59
// at 120 fps and 119 / 4 = 29 at 240. With an origin of 23:00, 9000 seconds reach 25:30; mode 1
// shows that as it is, or as 01:30 with tcRound24H, while mode 2 gives 25:30 either way.
TEST(TimeCodeDisplay, PositionsFollowTheFourSettings) {
  const Shown cases[] = {
      {{0, 1, 0, 1}, 1800, 0, 30000, 1001, L"00:01:00;02"},
      {{0, 0, 0, 1}, 1800, 0, 30000, 1001, L"00:01:00:00"},
      {{0, 1, 0, 0}, 1800, 0, 30000, 1001, L"00:01:00"},
      {{0, 1, 0, 1}, 1800, 0, 25, 1, L"00:01:12:00"},
      // Drop-frame wanted at a rate without 1001 counts plainly, with ":".
      {{0, 1, 0, 1}, 1800, 0, 30, 1, L"00:01:00:00"},
      // Above 60 fps the frame figure counts pairs, above 120 fours.
      {{0, 0, 0, 1}, 119, 0, 120, 1, L"00:00:00:59"},
      {{0, 0, 0, 1}, 119, 0, 240, 1, L"00:00:00:29"},
      {{0, 0, 0, 1}, 59, 0, 60, 1, L"00:00:00:59"},
      // The origin counts only in the absolute modes.
      {{0, 0, 0, 0}, 25, 10 * 3600 * 25, 25, 1, L"00:00:01"},
      {{1, 0, 0, 0}, 25, 10 * 3600 * 25, 25, 1, L"10:00:01"},
      // A recording from 23:00: one and a half hours after midnight.
      {{2, 0, 1, 0}, 9000 * 25, 23 * 3600 * 25, 25, 1, L"25:30:00"},
      {{2, 0, 0, 0}, 9000 * 25, 23 * 3600 * 25, 25, 1, L"25:30:00"},
      {{1, 0, 1, 0}, 9000 * 25, 23 * 3600 * 25, 25, 1, L"01:30:00"},
      {{1, 0, 0, 0}, 9000 * 25, 23 * 3600 * 25, 25, 1, L"25:30:00"},
      // The 30-hour clock shifts only the hours 0 to 5.
      {{2, 0, 0, 0}, 6 * 3600, 0, 1, 1, L"06:00:00"},
      {{2, 0, 0, 0}, 5 * 3600, 0, 1, 1, L"29:00:00"},
      {{0, 0, 1, 0}, kHour25, 0, 1, 1, L"01:00:00"},
  };
  for (const Shown& c : cases)
    EXPECT_EQ(c.display.Position(c.frame, c.origin, c.numerator, c.denominator), c.text)
        << "frame " << c.frame << " origin " << c.origin << " mode " << c.display.displayTimecodeMode;
}

// Mode 2 and tcRound24H are both on and must leave a length alone: 25 hours stay 25 instead of
// wrapping to 01, and one hour stays 01 instead of becoming 25. Drop-frame counting and the frame
// field do still apply.
TEST(TimeCodeDisplay, DurationsTakeNoOriginAndNoClock) {
  const TimeCodeDisplay display{2, 1, 1, 1};
  EXPECT_EQ(display.Duration(1800, 30000, 1001), L"00:01:00;02");
  EXPECT_EQ(display.Duration(kHour25, 1, 1), L"25:00:00:00");
  EXPECT_EQ(display.Duration(3600, 1, 1), L"01:00:00:00");
}

// One zero term is enough. The separator is ":" although drop-frame is asked for, since nothing is
// counted that way.
TEST(TimeCodeDisplay, AZeroRateShowsZeros) {
  const TimeCodeDisplay display{0, 1, 0, 1};
  EXPECT_EQ(display.Position(1800, 0, 0, 0), L"00:00:00:00");
  EXPECT_EQ(display.Duration(1800, 30000, 0), L"00:00:00:00");
}

TEST(TimeCodeDisplay, ReadsThePlayerSettingsAtEachUse) {
  // Declared first and so destroyed last: the folder outlasts the product, log and settings that
  // are created after it.
  TemporaryFolder data;
  auto product = FakeProduct::Create(platform::WideFromPath(data.Path()));
  auto log = RecordingLogWriter::Create();
  ComPtr<IJovPlayerSetting> settings;
  ASSERT_EQ(
      CreatePlayerSetting(settings.ReleaseAndGetAddressOf(), log.Get(), product.Get(), [] { return MonitorList{}; }),
      S_OK);

  ASSERT_EQ(settings->SetDisplayTimecodeMode(2), S_OK);
  ASSERT_EQ(settings->SetTcDropFrame(1), S_OK);
  ASSERT_EQ(settings->SetTcRound24H(1), S_OK);
  ASSERT_EQ(settings->SetRcCounterFrame(1), S_OK);
  // Read takes a snapshot. Frame 1800 counts as 00:01:00;02, and mode 2 then moves hour 0 to 24.
  const TimeCodeDisplay first = TimeCodeDisplay::Read(settings.Get());
  EXPECT_EQ(first.displayTimecodeMode, 2);
  EXPECT_EQ(first.tcDropFrame, 1);
  EXPECT_EQ(first.tcRound24H, 1);
  EXPECT_EQ(first.rcCounterFrame, 1);
  EXPECT_EQ(first.Position(1800, 0, 30000, 1001), L"24:01:00;02");

  ASSERT_EQ(settings->SetDisplayTimecodeMode(0), S_OK);
  ASSERT_EQ(settings->SetTcDropFrame(0), S_OK);
  ASSERT_EQ(settings->SetTcRound24H(0), S_OK);
  ASSERT_EQ(settings->SetRcCounterFrame(0), S_OK);
  // All four values have changed since the first Read, so a value kept from then would show up in
  // this text.
  const TimeCodeDisplay second = TimeCodeDisplay::Read(settings.Get());
  EXPECT_EQ(second.Position(1800, 0, 30000, 1001), L"00:01:00");

  // Without settings the text is the same as with all four set to 0: no origin, no drop-frame, no
  // frame field.
  EXPECT_EQ(TimeCodeDisplay::Read(nullptr).Position(1800, 0, 30000, 1001), L"00:01:00");
}

}  // namespace
