// The report views' plain rules: the candidate columns a product offers,
// the sort a header click asks for and the column a sort mode marks, the
// display order made safe to apply, and the arithmetic of the cells.

#include <gtest/gtest.h>

#include <algorithm>

#include "SettingsFixture.h"
#include "YolFileBrowser/viewrules/CColumnTable.h"
#include "YolFileBrowser/views/report/ReportCellGeometry.h"
#include "YolFileBrowser/views/report/ReportColumns.h"
#include "support/FakeProduct.h"

using platform::ComPtr;

namespace {

class ReportColumnListTest : public SettingsFixture {
 protected:
  // Builds the candidate list for one feature set and returns its ids in list order. The features
  // are set first because both the column table and the list builder read them from the product;
  // every call makes a new table, so no earlier set lingers.
  std::vector<INT> IdsFor(std::set<INT> features) {
    product_->browserFeatures = std::move(features);
    ComPtr<IYolColumnTable> table;
    // EXPECT rather than ASSERT, which would need a function returning void.
    EXPECT_EQ(CreateColumnTable(nullptr, product_.Get(), table.ReleaseAndGetAddressOf()), S_OK);
    std::vector<INT> ids;
    for (const REPORT_COLUMN_STATE& column : BuildDefaultColumnList(*product_, *table)) ids.push_back(column.columnId);
    return ids;
  }
  static bool Has(const std::vector<INT>& ids, INT id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
};

}  // namespace

// Fixes the 47 candidates and, among them, the seven columns a new user sees as pairs of id and
// width.
TEST(ReportColumnDefaultsTest, SevenShownColumnsInListOrderWithTheirWidths) {
  const auto defaults = ReportColumnDefaults();
  ASSERT_EQ(defaults.size(), 47u);
  std::vector<std::pair<INT, INT>> shown;
  for (const ReportColumnDefault& column : defaults)
    if (column.shown) shown.emplace_back(column.id, column.width);
  EXPECT_EQ(shown,
            (std::vector<std::pair<INT, INT>>{{0, 160}, {1, 160}, {2, 80}, {5, 130}, {6, 80}, {8, 80}, {9, 120}}));
  // Neither the file name nor a DICOM column is ever offered.
  for (const ReportColumnDefault& column : defaults) {
    EXPECT_NE(column.id, kColumnFileName);
    // The excluded range is 59 to 83, both ends included.
    EXPECT_TRUE(column.id < 59 || column.id > 83) << column.id;
  }
}

TEST_F(ReportColumnListTest, FeaturesAndTheColumnTableGateTheCandidates) {
  // With features 0, 4 and 11 the optional columns named below are offered; the later sets add or
  // drop a feature to show what it gates.
  const std::vector<INT> all = IdsFor({0, 4, 11});
  EXPECT_TRUE(Has(all, kColumnUserChapter));
  EXPECT_TRUE(Has(all, kColumnThreeD));
  EXPECT_TRUE(Has(all, kColumnSurgicalSite));
  EXPECT_TRUE(Has(all, kColumnAge));
  EXPECT_TRUE(Has(all, kColumnMovieFileCount));
  EXPECT_EQ(all.front(), kColumnTitle);
  // The order is compared by position in the default list, not by id, since ids need not rise
  // along the list. An id missing from the defaults would count as position 47, after the rest.
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](INT a, INT b) {
    const auto defaults = ReportColumnDefaults();
    const auto position = [&](INT id) {
      return std::find_if(defaults.begin(), defaults.end(), [id](const auto& c) { return c.id == id; }) -
             defaults.begin();
    };
    return position(a) < position(b);
  })) << "list order";

  // Feature 20 works the other way round from the others: adding it takes the user chapter column
  // away.
  const std::vector<INT> noUserChapters = IdsFor({0, 4, 11, 20});
  EXPECT_FALSE(Has(noUserChapters, kColumnUserChapter));

  // Features 4 and 11 are both off here, so the medical columns go along with 3D, while a general
  // column such as the comment stays.
  const std::vector<INT> plain = IdsFor({0});
  EXPECT_FALSE(Has(plain, kColumnThreeD)) << "3D needs feature 11";
  for (const INT medical : {16, 20, 25, 36, 50, 51, 56}) EXPECT_FALSE(Has(plain, medical)) << medical;
  EXPECT_TRUE(Has(plain, kColumnComment));

  const std::vector<INT> noFeatureZero = IdsFor({4, 11});
  EXPECT_FALSE(Has(noFeatureZero, kColumnMovieFileCount)) << "the column table hides it without feature 0";
  EXPECT_FALSE(Has(noFeatureZero, kColumnChapter));
}

TEST(ReportHeaderClickTest, DatesSortNewestFirstOthersAscendingFirst) {
  struct Case {
    INT id;
    SortMark shown;
    std::optional<ClipSortMode> mode;
  };
  // The ascending mode of a column is even and the descending one is the next number. The record
  // date has 2 and 3: unmarked it asks for 3, marked descending for 2, marked ascending for 3
  // again. Title, with 0 and 1, starts at 0. Columns without a sort and unknown ids give nullopt,
  // so no request results.
  const Case cases[] = {
      {kColumnRecDate, SortMark::None, 3},
      {kColumnRecDate, SortMark::Descending, 2},
      {kColumnRecDate, SortMark::Ascending, 3},
      {kColumnRegisterDate, SortMark::None, 27},
      {kColumnDateOfBirth, SortMark::None, 41},
      {kColumnDateOfBirth, SortMark::Descending, 40},
      {kColumnTitle, SortMark::None, 0},
      {kColumnTitle, SortMark::Ascending, 1},
      {kColumnTitle, SortMark::Descending, 0},
      {kColumnAge, SortMark::None, 90},
      {kColumnTagText, SortMark::Ascending, 89},
      {kColumnMultiChannel, SortMark::None, 30},
      {kColumnThreeD, SortMark::None, 28},
      {kColumnCheckSum, SortMark::None, std::nullopt},
      {kColumnFileName, SortMark::None, std::nullopt},
      {999, SortMark::None, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HeaderClickSortMode(c.id, c.shown), c.mode) << c.id << " mark " << static_cast<int>(c.shown);
}

// The reverse lookup: both modes of a pair lead to one column, as 50 and 51 do for the surgical
// site. 92 and -1 belong to no column and mark none.
TEST(ReportHeaderClickTest, EachModeMarksTheColumnWhoseHeaderSelectsIt) {
  const std::pair<ClipSortMode, std::optional<INT>> cases[] = {
      {0, kColumnTitle},         {1, kColumnTitle},           {3, kColumnRecDate}, {51, kColumnSurgicalSite},
      {50, kColumnSurgicalSite}, {10, kColumnMovieFileCount}, {91, kColumnAge},    {86, kColumnClipType},
      {92, std::nullopt},        {-1, std::nullopt},
  };
  for (const auto& [mode, column] : cases) EXPECT_EQ(ColumnOfSortMode(mode), column) << mode;
  // Every pair of the list marks the column that selects it.
  for (const ReportColumnDefault& column : ReportColumnDefaults()) {
    // Columns without a sort have no ascending mode and are passed over. Adding 1 gives the
    // descending half of the pair.
    if (column.ascendingMode) {
      EXPECT_EQ(ColumnOfSortMode(*column.ascendingMode + 1), column.id);
    }
  }
}

// The result is a permutation of 0 to count - 1 whatever comes in. Valid indices are kept at their
// first appearance and the missing ones follow in ascending order: {2, 0} of 4 becomes {2, 0, 1,
// 3}, and {1, 1, 0, 1} of 3 becomes {1, 0, 2}. An index at or above count, or below 0, is dropped.
TEST(ReportDisplayOrderTest, OnlyAPermutationStandsElseItIsCompletedInListOrder) {
  struct Case {
    const char* what;
    std::vector<INT> order;
    INT count;
    std::vector<INT> expected;
  };
  const Case cases[] = {
      {"a permutation", {2, 0, 3, 1}, 4, {2, 0, 3, 1}},
      {"empty", {}, 3, {0, 1, 2}},
      {"partial", {2, 0}, 4, {2, 0, 1, 3}},
      {"duplicates", {1, 1, 0, 1}, 3, {1, 0, 2}},
      {"out of range", {5, -1, 0, 2147483647}, 2, {0, 1}},
      {"longer than the list", {3, 2, 1, 0}, 2, {1, 0}},
      {"no columns", {0, 1}, 0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(CompleteDisplayOrder(c.order, c.count), c.expected) << c.what;
}

TEST(ReportCellGeometryTest, LabelBoxesAreSquaresOfASixthOrTheHeight) {
  // 122 / 6 = 20 would be wider than the row is high, so the height of 16 sets the side and the
  // boxes stand edge to edge from the left.
  const auto wide = LabelBoxes(QRect(10, 5, 122, 16));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(wide[static_cast<size_t>(i)], QRect(10 + 16 * i, 5, 16, 16)) << i;
  const auto narrow = LabelBoxes(QRect(0, 0, 59, 16));
  // The sixth box starts at 5 x 9 = 45; the 5 px left over by the division stay free at the right.
  EXPECT_EQ(narrow[5], QRect(45, 0, 9, 16)) << "59 / 6 = 9 wide, full height";
  EXPECT_EQ(StarBox(QRect(3, 4, 72, 16)), QRect(3, 4, 16, 16));
  EXPECT_EQ(StarBox(QRect(3, 4, 10, 16)), QRect(3, 4, 10, 16));
  EXPECT_EQ(ThumbnailBox(QRect(3, 4, 72, 18)), QRect(3, 4, 32, 18)) << "18 x 400 / 225 = 32";
  // The inset is one scaled pixel per side, truncated: 1 px left and right for 1.5, 2 px top and
  // bottom for 2.0, leaving 16 - 2 by 16 - 4.
  EXPECT_EQ(BoxInside(QRect(0, 0, 16, 16), 1.5f, 2.0f), QRect(1, 2, 14, 12));
}

TEST(ReportCellGeometryTest, AutoSizeWidths) {
  struct Case {
    int id;
    int rowHeight;
    int text;
    bool first;
    float scale;
    int width;
  };
  // A row of 20 leaves a picture height of 16. Labels take 6 x 16 = 96, a star 16, a thumbnail 16
  // x 400 / 225 = 28, and text its own width. To that come 4 for the first column and 8 times the
  // scale: 77 + 4 + 10 = 91 for Title at 1.25. Picture columns ignore the text width, as the 500
  // shows.
  const Case cases[] = {
      {kColumnColorLabel, 20, 0, false, 1.0f, 104},   {kColumnColorLabel, 20, 0, true, 1.0f, 108},
      {kColumnColorLabel, 20, 500, false, 1.5f, 108}, {kColumnFavoriteLabel, 20, 0, false, 1.0f, 24},
      {kColumnThumbnail, 20, 0, false, 1.0f, 36},     {kColumnTitle, 20, 77, false, 1.0f, 85},
      {kColumnTitle, 20, 77, true, 1.25f, 91},        {kColumnComment, 20, 0, false, 1.0f, 8},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AutoSizeWidth(c.id, c.rowHeight, c.text, c.first, c.scale), c.width) << c.id << " first " << c.first;
}

TEST(ReportCellGeometryTest, RowColoursAndPaledLabels) {
  // The arguments are selected, list focused and row. Focus changes the colour of selected rows;
  // the others alternate between odd and even.
  EXPECT_EQ(RowColour(true, true, 3), QColor(51, 153, 255));
  EXPECT_EQ(RowColour(true, false, 3), QColor(192, 192, 192));
  EXPECT_EQ(RowColour(false, true, 3), QColor(239, 239, 239));
  EXPECT_EQ(RowColour(false, true, 4), QColor(247, 247, 247));
  // Each channel is raised by 192 and stops at 255: 10 becomes 202, 63 just reaches 255, and 64 is
  // held there.
  EXPECT_EQ(PaledColour(QColor(10, 63, 64)), QColor(202, 255, 255));
}

TEST(ReportCellGeometryTest, NewBadgeForRecordingsYoungerThanThePeriod) {
  // The third field of a SYSTEMTIME is the day of the week, left at 0 here; the day of the month
  // follows it.
  const SYSTEMTIME now{2024, 3, 0, 10, 12, 0, 0, 0};
  EXPECT_TRUE(IsRecentRecording({2024, 3, 0, 7, 13, 0, 0, 0}, now, 3)) << "2 days 23 hours";
  EXPECT_FALSE(IsRecentRecording({2024, 3, 0, 7, 12, 0, 0, 0}, now, 3)) << "exactly 3 days";
  EXPECT_TRUE(IsRecentRecording({2024, 3, 0, 10, 12, 0, 0, 0}, now, 1));
  EXPECT_FALSE(IsRecentRecording({2024, 3, 0, 10, 12, 0, 0, 0}, now, 0)) << "period 0 shows none";
  // 30 February cannot be turned into a point in time, so the clip has no age and gets no badge,
  // even with a period of 30 days.
  EXPECT_FALSE(IsRecentRecording({2024, 2, 0, 30, 12, 0, 0, 0}, now, 30)) << "no calendar date";
}
