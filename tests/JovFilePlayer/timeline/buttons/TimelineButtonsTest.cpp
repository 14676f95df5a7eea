// The two button tables under the product's features and default switches,
// and their merge with a stored list: stored order and flags first, unknown
// and doubled ids dropped, separators matched one by one, defaults the
// list does not name appended in table order.

#include "JovFilePlayer/timeline/buttons/TimelineButtons.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/text/Path.h"
#include "support/FakeProduct.h"
#include "support/TemporaryFolder.h"

namespace {

using Rows = std::vector<std::pair<UINT, INT>>;

constexpr UINT kSep = kTLButtonSeparator;

// Reduces rows to (id, show) pairs in list order, so a whole table compares in one EXPECT_EQ. Text
// and image ids are left out here and have their own test below.
Rows RowsOf(const APP_CONDITION_TLBUTTON_LIST& list) {
  Rows rows;
  for (const auto& row : list) rows.emplace_back(row->controlId, row->show);
  return rows;
}

// Keeps order and duplicates as given, so a case can store doubled or unknown ids that the merge
// has to sort out.
CONDITION_TLBUTTON_LIST Stored(const Rows& entries) {
  CONDITION_TLBUTTON_LIST list;
  for (const auto& [id, show] : entries)
    list.push_back(std::make_shared<CONDITION_TLBUTTON>(CONDITION_TLBUTTON{id, show}));
  return list;
}

class TimelineButtonsTest : public ::testing::Test {
 protected:
  // The table is built anew from product_ at each call, so a test may change the features or
  // default switches between calls and see the effect.
  Rows Main() {
    APP_CONDITION_TLBUTTON_LIST rows;
    EXPECT_EQ(BuildTimelineButtons(product_.Get(), rows), S_OK);
    return RowsOf(rows);
  }
  Rows Still() {
    APP_CONDITION_TLBUTTON_LIST rows;
    EXPECT_EQ(BuildOverlayToolButtons(product_.Get(), rows), S_OK);
    return RowsOf(rows);
  }
  // The freshly built table is moved into the merge, so only the merge's result may be read
  // afterwards.
  Rows MergedMain(const Rows& stored) {
    APP_CONDITION_TLBUTTON_LIST rows;
    BuildTimelineButtons(product_.Get(), rows);
    return RowsOf(MergeTimelineButtons(Stored(stored), std::move(rows)));
  }
  Rows MergedStill(const Rows& stored) {
    APP_CONDITION_TLBUTTON_LIST rows;
    BuildOverlayToolButtons(product_.Get(), rows);
    return RowsOf(MergeTimelineButtons(Stored(stored), std::move(rows)));
  }

  // Must stay above product_: its path goes into product_'s initializer, and the reverse order of
  // destruction keeps the folder until the product is released.
  TemporaryFolder folder_;
  platform::ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(folder_.Path()));
};

// Five hidden separators close both tables in the expectations below. They are ordinary rows, so a
// stored separator can claim one of them.
const Rows kSpareSeparators = {{kSep, 0}, {kSep, 0}, {kSep, 0}, {kSep, 0}, {kSep, 0}};

// Takes rows by value, so a braced list can be passed and extended without touching a shared
// constant.
Rows Joined(Rows rows, const Rows& tail) {
  rows.insert(rows.end(), tail.begin(), tail.end());
  return rows;
}

TEST_F(TimelineButtonsTest, TheShippedProductHasSeparatePlayAndPauseAndTheInOutSetters) {
  // No feature or switch is set in this test. Nine separators are expected: four shown between the
  // groups and the five spares at the end.
  EXPECT_EQ(Main(), Joined({{327, 1}, {kSep, 1}, {22838, 0}, {313, 1},  {328, 1},  {316, 1},  {314, 1}, {317, 1},
                            {329, 0}, {330, 0},  {324, 0},   {323, 0},  {1012, 0}, {319, 1},  {320, 1}, {kSep, 1},
                            {321, 1}, {322, 1},  {22941, 0}, {kSep, 1}, {335, 1},  {kSep, 1}, {350, 1}},
                           kSpareSeparators));
  // With neither feature 19 nor 20 added, the overlay table has no button at all, only the spares.
  EXPECT_EQ(Still(), kSpareSeparators);
}

TEST_F(TimelineButtonsTest, FeaturesAndDefaultSwitchesChooseTheRowsAndTheirFlags) {
  struct Case {
    std::set<INT> features;
    std::set<INT> defaultsOn;
    Rows mainHas;  // rows, in order, among the main table's
    std::vector<UINT> mainLacks;
    Rows still;
  };
  // A row can change in three ways: it is missing, it is there with flag 0, or it is there with
  // flag 1. Feature 6 brings in the layout buttons and switch 2 only turns their flags from 0 to
  // 1, while without feature 6 id 343 is missing altogether.
  const Case cases[] = {
      // The layout buttons and their separator follow default switch 2.
      {{6}, {0, 1, 3, 6, 7}, {{343, 0}, {345, 0}, {344, 0}, {346, 0}, {kSep, 0}, {327, 1}}, {}, kSpareSeparators},
      {{6}, {2}, {{343, 1}, {345, 1}, {344, 1}, {346, 1}, {kSep, 1}, {327, 1}}, {}, kSpareSeparators},
      // Default switch 4 makes one play/pause toggle of Play and Pause.
      {{}, {4}, {{22838, 1}, {313, 0}, {328, 1}, {316, 0}}, {343}, kSpareSeparators},
      // Feature 33: the IN/OUT points are changed, and Split shows.
      {{33}, {}, {{kSep, 1}, {22782, 1}, {22783, 1}, {22941, 1}, {kSep, 1}}, {321, 322}, kSpareSeparators},
      // Features 19 and 20: the preview still and the annotation mode.
      {{19}, {}, {{335, 1}, {22914, 1}, {kSep, 1}, {350, 1}}, {22911}, Joined({{22914, 1}}, kSpareSeparators)},
      {{20}, {}, {{335, 1}, {22914, 1}, {22911, 1}, {kSep, 1}}, {}, Joined({{22914, 1}, {22911, 1}}, kSpareSeparators)},
  };
  for (const Case& test : cases) {
    // Both sets are replaced whole, so nothing carries over from the case before.
    product_->playerFeatures = test.features;
    product_->playerDefaultsOn = test.defaultsOn;
    const Rows main = Main();
    // The search wants one unbroken run, so a row in between fails the case. {335, 1}, {22914, 1},
    // {kSep, 1}, {350, 1} thus proves that feature 19 puts 22914 directly after 335.
    const auto at = std::search(main.begin(), main.end(), test.mainHas.begin(), test.mainHas.end());
    EXPECT_NE(at, main.end()) << "features " << test.features.size() << ", first " << test.mainHas.front().first;
    // A matching run says nothing about the rest of the table, so ids that must be gone are
    // counted over all rows, such as 321 and 322, whose place 22782 and 22783 take under feature
    // 33.
    for (const UINT lacking : test.mainLacks)
      EXPECT_EQ(std::count_if(main.begin(), main.end(), [&](const auto& row) { return row.first == lacking; }), 0)
          << lacking;
    EXPECT_EQ(Still(), test.still);
  }
}

TEST_F(TimelineButtonsTest, EveryRowNamesItsTextAndImage) {
  // All four features are on because the expected ids come from different ones: 343 needs 6, 22782
  // needs 33 and 22911 needs 20.
  product_->playerFeatures = {6, 19, 20, 33};
  APP_CONDITION_TLBUTTON_LIST rows;
  BuildTimelineButtons(product_.Get(), rows);
  const std::vector<std::tuple<UINT, INT, INT>> expected = {
      {343, 232, 436},   {327, 251, 495},   {22838, 116, 414}, {1012, 250, 496}, {22782, 128, 409},
      {22941, 115, 525}, {22914, 282, 498}, {22911, 243, 465}, {350, 244, 480},  {kSep, 256, 475}};
  for (const auto& [id, text, image] : expected) {
    // Finds the first row with the id, so of the separators only the first is checked. The id is
    // copied into the capture because a C++17 lambda cannot capture a structured binding.
    const auto found =
        std::find_if(rows.begin(), rows.end(), [wanted = id](const auto& row) { return row->controlId == wanted; });
    // Fatal on purpose, since the lines below dereference the iterator.
    ASSERT_NE(found, rows.end()) << id;
    EXPECT_EQ((*found)->textId, text) << id;
    EXPECT_EQ((*found)->imageId, image) << id;
    // Building sets only the ids; the text and the picture themselves are still empty at this
    // point.
    EXPECT_TRUE((*found)->text.empty());
    EXPECT_FALSE((*found)->image);
  }
}

TEST_F(TimelineButtonsTest, AStoredListIsMergedWithTheTableOfTheProductAsItIsNow) {
  struct Case {
    const char* what;
    std::set<INT> features;
    Rows stored;
    Rows merged;
    bool still;
  };
  // In each case the merged list has as many rows as the product's current table, as every table
  // row is used once. With feature 20 that is 2 buttons and 5 separators: three stored matches
  // leave four separators to append. Of a doubled id the first entry wins, so 22914 keeps flag 0,
  // and of seven stored separators the last two find no partner. In the main table 22941 moves to
  // the front with its stored 0, although the table's default is 1.
  const Case cases[] = {
      {"nothing stored: the table", {20}, {}, Joined({{22914, 1}, {22911, 1}}, kSpareSeparators), true},
      {"stored order and flags first, then the rest",
       {20},
       {{22911, 0}, {kSep, 1}, {22914, 1}},
       {{22911, 0}, {kSep, 1}, {22914, 1}, {kSep, 0}, {kSep, 0}, {kSep, 0}, {kSep, 0}},
       true},
      {"an unknown id and a doubled one are dropped",
       {20},
       {{4711, 1}, {22914, 0}, {22914, 1}, {0, 1}},
       Joined({{22914, 0}, {22911, 1}}, kSpareSeparators),
       true},
      {"a row of a feature that is off is gone, a new one appended",
       {19},
       {{22911, 1}, {kSep, 1}},
       {{kSep, 1}, {22914, 1}, {kSep, 0}, {kSep, 0}, {kSep, 0}, {kSep, 0}},
       true},
      {"separators match one by one, and no more than the table has",
       {},
       {{kSep, 1}, {kSep, 0}, {kSep, 1}, {kSep, 1}, {kSep, 1}, {kSep, 1}, {kSep, 1}},
       {{kSep, 1}, {kSep, 0}, {kSep, 1}, {kSep, 1}, {kSep, 1}},
       true},
      {"the main table: stored entries lead, defaults follow with their flags",
       {33},
       {{350, 0}, {22941, 0}, {327, 1}},
       {{350, 0},  {22941, 0}, {327, 1},  {kSep, 1}, {22838, 0}, {313, 1},   {328, 1},
        {316, 1},  {314, 1},   {317, 1},  {329, 0},  {330, 0},   {324, 0},   {323, 0},
        {1012, 0}, {319, 1},   {320, 1},  {kSep, 1}, {22782, 1}, {22783, 1}, {kSep, 1},
        {335, 1},  {kSep, 1},  {kSep, 0}, {kSep, 0}, {kSep, 0},  {kSep, 0},  {kSep, 0}},
       false},
  };
  for (const Case& test : cases) {
    product_->playerFeatures = test.features;
    EXPECT_EQ(test.still ? MergedStill(test.stored) : MergedMain(test.stored), test.merged) << test.what;
  }
}

}  // namespace
