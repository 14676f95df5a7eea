// Calendar arithmetic against the C library's own for every year it
// reaches, and the recorded-date rule on the fields a record may carry.

#include <gtest/gtest.h>

#include <ctime>
#include <random>

#include "SortFixtureClips.h"
#include "common/time/CivilDate.h"

namespace {

// The fixed seed makes each run draw the same 20000 dates, so a failure can be repeated. Years run
// from -2000 to 9999, which takes in negative years and year 0.
TEST(CivilDateTest, DaysAndWeekdaysMatchTheCLibraryOverManyYears) {
  std::mt19937 random(1601);
  for (int i = 0; i < 20000; ++i) {
    const int year = static_cast<int>(random() % 12000) - 2000;
    const int month = static_cast<int>(random() % 12) + 1;
    // The day is drawn from the month's own length, so each date exists and timegm has nothing to
    // carry into the next month.
    const int day = static_cast<int>(random() % static_cast<unsigned>(civil::DaysInMonth(year, month))) + 1;
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    // timegm reads the fields as UTC, so no local time zone shifts the day. It also fills in
    // tm_wday, so it has to run before the weekday comparison.
    const std::int64_t seconds = timegm(&time);
    // The time is midnight, so the division is exact before 1970 too: 1969-12-31 gives -86400 /
    // 86400 = -1, with nothing lost to rounding towards zero.
    ASSERT_EQ(civil::DaysFromCivil(year, month, day), seconds / 86400) << year << "-" << month << "-" << day;
    ASSERT_EQ(civil::WeekdayOf(year, month, day), time.tm_wday) << year << "-" << month << "-" << day;
  }
}

// 1900 and -100 are century years without a leap day, while 2000 and 0 divide by 400 and have one.
// Months 0 and 13 answer 0 days.
TEST(CivilDateTest, MonthLengths) {
  struct Case {
    int year, month, days;
  } const cases[] = {{2024, 2, 29}, {2023, 2, 28}, {1900, 2, 28},  {2000, 2, 29}, {0, 2, 29},   {-4, 2, 29},
                     {-100, 2, 28}, {2024, 4, 30}, {2024, 12, 31}, {2024, 0, 0},  {2024, 13, 0}};
  for (const Case& c : cases) EXPECT_EQ(civil::DaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
}

TEST(CivilDateTest, RecordedDatesAndTheirCounts) {
  struct Case {
    const char* name;
    SYSTEMTIME time;
    std::optional<std::int64_t> milliseconds;
    // The whole part counts days and the time of day moves the value away from zero: 06:00 on day
    // -1 is -1.25, not -0.75.
    std::optional<double> oleDate;
  } const cases[] = {
      {"1601 epoch", Date(1601, 1, 1), 0, -109205.0},
      {"1970 epoch", Date(1970, 1, 1), 11644473600000LL, 25569.0},
      {"1900-01-01 is a date", Date(1900, 1, 1), 9435484800000LL, 2.0},
      {"OLE zero at noon", Date(1899, 12, 30, 12), 9435312000000LL + 43200000, 0.5},
      {"before OLE zero", Date(1899, 12, 29, 6), 9435225600000LL + 21600000, -1.25},
      {"leap day", Date(2024, 2, 29, 23, 59, 59, 999), 13353724799999LL, 45351.0 + 86399.999 / 86400.0},
      {"year 0", Date(0, 1, 1), -50522745600000LL, -693959.0},
      {"month 0", Date(2024, 0, 1), std::nullopt, std::nullopt},
      {"month 13", Date(2024, 13, 1), std::nullopt, std::nullopt},
      {"day 0", Date(2024, 1, 0), std::nullopt, std::nullopt},
      {"30 February", Date(2024, 2, 30), std::nullopt, std::nullopt},
      {"29 February of a common year", Date(2023, 2, 29), std::nullopt, std::nullopt},
      {"hour 24", Date(2024, 1, 1, 24), std::nullopt, std::nullopt},
      {"minute 60", Date(2024, 1, 1, 0, 60), std::nullopt, std::nullopt},
      {"second 60", Date(2024, 1, 1, 0, 0, 60), std::nullopt, std::nullopt},
      {"millisecond 1000", Date(2024, 1, 1, 0, 0, 0, 1000), std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(civil::IsRecordedDate(c.time), c.milliseconds.has_value()) << c.name;
    EXPECT_EQ(civil::MillisecondsSince1601(c.time), c.milliseconds) << c.name;
    const std::optional<double> ole = civil::OleDate(c.time);
    ASSERT_EQ(ole.has_value(), c.oleDate.has_value()) << c.name;
    if (ole) {
      // One millisecond is about 1.16e-8 of a day, so this tolerance still catches a value that is
      // one millisecond off.
      EXPECT_NEAR(*ole, *c.oleDate, 1e-9) << c.name;
    }
  }
}

TEST(CivilDateTest, TheDayOfWeekFieldIsNotLookedAt) {
  SYSTEMTIME time = Date(2024, 5, 1);
  time.wDayOfWeek = 6;
  EXPECT_TRUE(civil::IsRecordedDate(time));
  EXPECT_EQ(civil::WeekdayOf(2024, 5, 1), 3);
}

}  // namespace
