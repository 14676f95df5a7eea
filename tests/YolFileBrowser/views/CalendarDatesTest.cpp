// The calendar views' date arithmetic as tables: month grids, the clips of
// each day, the days the date keys aim at and the clips they land on.

#include <gtest/gtest.h>

#include "YolFileBrowser/views/calendar/CalendarDates.h"
#include "YolFileBrowser/views/calendar/CalendarMonthGeometry.h"
#include "common/time/CivilDate.h"

namespace {

// The third field of SYSTEMTIME is the weekday. It stays 0 whatever the date is, so the expected
// days can only come from year, month and day.
constexpr SYSTEMTIME On(WORD year, WORD month, WORD day, WORD hour = 0) {
  return SYSTEMTIME{year, month, 0, day, hour, 0, 0, 0};
}

}  // namespace

// Weekday 0 is Sunday, and cells count row by row from 0. The last row is therefore (firstWeekday
// + days - 1) / 7: March 2025 gives (6 + 31 - 1) / 7 = 5, February 2026 gives 27 / 7 = 3.
TEST(CalendarMonth, DaysWeekdaysAndCells) {
  const struct {
    CalendarMonth month;
    int days, firstWeekday, lastRow;
  } cases[] = {
      {{2025, 3}, 31, 6, 5},                          // 31 days from a Saturday fill all six rows
      {{2024, 6}, 30, 6, 5},                          // 30 from a Saturday too
      {{2026, 2}, 28, 0, 3},                          // from a Sunday, four rows exactly
      {{2000, 2}, 29, 2, 4},                          // divisible by 400: leap
      {{1900, 2}, 28, 4, 4},                          // divisible by 100: not
      {{2024, 2}, 29, 4, 4},  {{1600, 1}, 31, 6, 5},  // before 1601
      {{1582, 10}, 31, 5, 5},                         // the proleptic calendar's October
      {{1, 1}, 31, 1, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.month.year << "/" << c.month.month);
    EXPECT_EQ(c.month.Days(), c.days);
    EXPECT_EQ(c.month.FirstWeekday(), c.firstWeekday);
    EXPECT_EQ(c.month.CellOf(1), c.firstWeekday);
    EXPECT_EQ(c.month.CellOf(c.days) / 7, c.lastRow);
  }
  // Steps must carry and borrow years in both directions. 26 months back from March 2024 is
  // January 2022, which crosses two year ends.
  EXPECT_EQ(CalendarMonth({2024, 12}).Plus(1).year, 2025);
  EXPECT_EQ(CalendarMonth({2024, 12}).Plus(1).month, 1);
  EXPECT_EQ(CalendarMonth({2024, 1}).Plus(-1).month, 12);
  EXPECT_EQ(CalendarMonth({2024, 1}).Plus(-1).year, 2023);
  EXPECT_EQ(CalendarMonth({2024, 3}).Plus(-26).year, 2022);
  EXPECT_EQ(CalendarMonth({2024, 3}).DayKey(9), 20240309);
}

TEST(CalendarMonth, ClipsOfEachDaySkipTheUndated) {
  // Keys of clips 0 to 7; 0 is undated.
  const std::vector<int> keys = {0, 20240229, 20240301, 20240301, 0, 20240305, 20240331, 20240401};
  // 0 marks an undated clip in the table alone; ClipsByDay sees an empty optional.
  const auto keyOf = [&](int index) -> std::optional<int> {
    const int key = keys[static_cast<size_t>(index)];
    return key == 0 ? std::nullopt : std::optional<int>(key);
  };
  const auto days = ClipsByDay({2024, 3}, 0, 8, keyOf);
  // The result is indexed by day of the month, and first is an index into the clip list: 1 March
  // holds clips 2 and 3.
  EXPECT_EQ(days[1].first, 2);
  EXPECT_EQ(days[1].count, 2);
  EXPECT_EQ(days[2].count, 0);
  EXPECT_EQ(days[5].first, 5);
  EXPECT_EQ(days[5].count, 1) << "the undated clip between is left out";
  EXPECT_EQ(days[31].first, 6);
  EXPECT_EQ(days[31].count, 1) << "April's clip stays out";
  EXPECT_EQ(ClipsByDay({2024, 3}, 2, 2, keyOf)[5].count, 0) << "only the month's own range is read";
}

// Month keys keep the day number and let it overflow: 31 January 2023 becomes 31 February, which
// is 28 + 3, so 3 March. Left and Right move one day, Up and Down seven. The hour of the start
// date has no influence.
TEST(CalendarDateKeys, TargetDays) {
  const auto day = [](int y, int m, int d) { return civil::DaysFromCivil(y, m, d); };
  const struct {
    GridKey key;
    SYSTEMTIME from;
    std::int64_t to;
  } cases[] = {
      {GridKey::PageDown, On(2023, 1, 31, 10), day(2023, 3, 3)},  // 31 February rolls three days on
      {GridKey::PageDown, On(2024, 1, 31, 10), day(2024, 3, 2)},  // two in a leap year
      {GridKey::PageDown, On(2023, 12, 31), day(2024, 1, 31)},   {GridKey::PageUp, On(2024, 3, 31), day(2024, 3, 2)},
      {GridKey::PageUp, On(2024, 1, 15), day(2023, 12, 15)},     {GridKey::Left, On(2024, 3, 1), day(2024, 2, 29)},
      {GridKey::Right, On(2023, 12, 31), day(2024, 1, 1)},       {GridKey::Up, On(2024, 3, 3), day(2024, 2, 25)},
      {GridKey::Down, On(1600, 2, 25), day(1600, 3, 3)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DateKeyTargetDay(c.key, c.from), c.to) << c.from.wYear << "/" << c.from.wMonth << "/" << c.from.wDay;
}

// Forward keys take the first clip on or after the target day. Backward keys find the last day up
// to it and then that day's first clip: Left to 15 gives clip 3, not 4. With no such day there is
// no landing clip.
TEST(CalendarDateKeys, LandingClips) {
  const std::vector<std::int64_t> days = {10, 10, 12, 15, 15, 20};
  const auto dayOf = [&](int index) -> std::optional<std::int64_t> { return days[static_cast<size_t>(index)]; };
  const struct {
    GridKey key;
    std::int64_t target;
    std::optional<int> to;
  } cases[] = {
      {GridKey::PageDown, 13, 3}, {GridKey::Right, 12, 2}, {GridKey::Down, 21, std::nullopt},
      {GridKey::Up, 14, 2},       {GridKey::Left, 15, 3},  {GridKey::PageUp, 9, std::nullopt},
      {GridKey::PageUp, 30, 5},
  };
  for (const auto& c : cases) EXPECT_EQ(FindDateKeyTarget(c.key, c.target, 6, dayOf), c.to) << c.target;

  // With clip 0 dated, both calls would land on clip 2. One undated clip at the front is enough to
  // stop backward keys as well.
  const auto undatedFirst = [&](int index) -> std::optional<std::int64_t> {
    if (index == 0) return std::nullopt;
    return days[static_cast<size_t>(index)];
  };
  EXPECT_FALSE(FindDateKeyTarget(GridKey::Right, 12, 6, undatedFirst)) << "a walk that meets an undated clip stops";
  EXPECT_FALSE(FindDateKeyTarget(GridKey::Left, 12, 6, undatedFirst));
}

TEST(CalendarMonthGeometry, BlocksGridsAndBoxes) {
  const CalendarMonthGeometry geometry{1.0f, 1.0f, {1000, 700}};
  EXPECT_EQ(geometry.TileWidth(), 142);
  EXPECT_EQ(geometry.TileHeight(), 102);
  const QRect block = geometry.Block(2);
  EXPECT_EQ(block, QRect(0, 1400, 1000, 700));
  // Columns are (960 - 6) / 7 = 136 wide and rows (610 - 5) / 6 = 100 high, both rounded down,
  // with one separator pixel between neighbours. Hence the steps of 137 and 101 below.
  const QRect grid = geometry.Grid(block);
  EXPECT_EQ(grid, QRect(20, 1480, 960, 610));
  EXPECT_EQ(geometry.Cell(grid, 5, 6), QRect(20 + 6 * 137, 1480 + 5 * 101, 136, 100));
  EXPECT_EQ(geometry.SeparatorX(grid, 1), 20 + 136);
  EXPECT_EQ(geometry.SeparatorY(grid, 5), 1480 + 5 * 101 - 1);
  // 1 March 2025 is a Saturday, so day 31 is in cell 6 + 30 = 36: row 5, column 1.
  EXPECT_EQ(geometry.DayCell(grid, {2025, 3}, 31), geometry.Cell(grid, 5, 1));
  EXPECT_EQ(geometry.WeekdayLabel(block, 6), QRect(20 + 6 * 137, 1460, 137, 20));
  EXPECT_EQ(geometry.Button(block, 100), QRect(550 + 20, 1400 + 22, 16, 16));
  // The tile is the largest 16:9 picture that fits, centred: the cell's width limits the first
  // one, its height the second.
  EXPECT_EQ(CalendarMonthGeometry::TileIn({20, 80, 136, 100}), QRect(20, 80 + 12, 136, 76));
  EXPECT_EQ(CalendarMonthGeometry::TileIn({0, 0, 300, 100}), QRect(61, 0, 177, 100));
  EXPECT_EQ(geometry.DayNumberBox({20, 80, 136, 100}, {16, 14}), QRect(20, 80, 30, 26));
  EXPECT_EQ(geometry.CountBadge({20, 80, 136, 100}, {50, 14}), QRect(20 + (136 - 68) / 2, 180 - 24, 68, 24));
  // The flag chooses the edge: true puts the row's top 8 pixels below the view's top, false puts
  // its bottom 8 pixels above the view's bottom. Row 3 ends after four rows of 100 and three
  // separators.
  EXPECT_EQ(geometry.ScrollToRow(2, 0, true), 1400 + 80 - 8);
  EXPECT_EQ(geometry.ScrollToRow(2, 3, true), 1400 + 80 + 3 * 101 - 1 - 8);
  EXPECT_EQ(geometry.ScrollToRow(2, 3, false), 1400 + 80 + 4 * 100 + 3 + 8 - 700);

  // Margins and button scale by 1.5, but the title width of 100 is a measured one and does not:
  // 500 + 50 + 20 * 1.5 = 580.
  const CalendarMonthGeometry high{1.5f, 1.5f, {1000, 700}};
  EXPECT_EQ(high.Grid(high.Block(0)), QRect(30, 120, 940, 685 - 120));
  EXPECT_EQ(high.Button(high.Block(0), 100), QRect(580, 33, 24, 24));
}
