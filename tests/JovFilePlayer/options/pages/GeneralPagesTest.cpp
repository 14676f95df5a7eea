/*
 * Runs the general, multiple launch, timeline and time code option pages against the settings
 * store. A typical test stores values, shows a page, checks or works its controls by id, applies
 * it and reads the settings after a reload, which covers loading, display and writing in one go.
 * Showing a page is what loads it, and a page applied without having been shown leaves the
 * settings untouched. A stored value the page has no item for is shown as the first item and
 * overwritten on apply. The product's feature numbers decide which rows and choices appear, so
 * tests set them before building a page.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "JovFilePlayer/options/pages/CPropGeneral.h"
#include "JovFilePlayer/options/pages/CPropMultiInstance.h"
#include "JovFilePlayer/options/pages/CPropTimeCode.h"
#include "JovFilePlayer/options/pages/CPropTimeLine.h"
#include "PageTableFixture.h"

namespace {

class GeneralPagesTest : public PageTableFixture {
 protected:
  // Shows the page (which loads it), lets the test work it, applies it and
  // reads the settings back from the saved file.
  template <typename Page, typename Work>
  void ShowApplyReload(Page& page, Work work) {
    // Without this step OnApply would write nothing, and the checks after the reload would read
    // the old values.
    page.show();
    work(page);
    EXPECT_EQ(page.OnApply(), TRUE);
    Reload();
  }

  std::unique_ptr<CPropTimeLine> TimeLinePage() {
    return std::make_unique<CPropTimeLine>(product_.Get(), settings_.Get());
  }
  std::unique_ptr<CPropTimeCode> TimeCodePage() {
    return std::make_unique<CPropTimeCode>(product_.Get(), settings_.Get());
  }
};

TEST_F(GeneralPagesTest, GeneralPageShowsWholeMinutesAndStoresThemAsSeconds) {
  ASSERT_EQ(settings_->SetUseAutoTermination(1), S_OK);
  // 90 / 60 gives 1 whole minute, and applying the untouched page stores 1 * 60, so 30 seconds are
  // lost just by confirming it.
  ASSERT_EQ(settings_->SetAutoTerminationTimeSec(90), S_OK);
  CPropGeneral page(settings_.Get());
  ShowApplyReload(page, [](CPropGeneral& shown) {
    EXPECT_TRUE(ControlOf<QCheckBox>(shown, 1039).isChecked());
    EXPECT_EQ(ControlOf<QSpinBox>(shown, 1040).value(), 1);
  });
  EXPECT_EQ(settings_->GetAutoTerminationTimeSec(), 60);
  EXPECT_EQ(settings_->GetUseAutoTermination(), 1);

  CPropGeneral second(settings_.Get());
  ShowApplyReload(second, [](CPropGeneral& shown) {
    ControlOf<QSpinBox>(shown, 1040).setValue(25);
    // The box is still on from the first half, so the click turns it off. The time is stored all
    // the same: 25 * 60 = 1500.
    ControlOf<QCheckBox>(shown, 1039).click();
  });
  EXPECT_EQ(settings_->GetAutoTerminationTimeSec(), 1500);
  EXPECT_EQ(settings_->GetUseAutoTermination(), 0);
}

TEST_F(GeneralPagesTest, DependentControlsFollowTheirCheckBoxAtStartAndOnEveryClick) {
  // The two pages start in opposite states, so one pair covers both starting states and both
  // directions of a click.
  ASSERT_EQ(settings_->SetUseAutoTermination(0), S_OK);
  ASSERT_EQ(settings_->SetMultipleStartup(1), S_OK);
  CPropGeneral general(settings_.Get());
  CPropMultiInstance multiple(settings_.Get());
  general.show();
  multiple.show();
  auto& terminate = ControlOf<QCheckBox>(general, 1039);
  auto& allow = ControlOf<QCheckBox>(multiple, 1080);
  EXPECT_FALSE(ControlOf<QSpinBox>(general, 1040).isEnabled());
  EXPECT_FALSE(ControlOf<QLabel>(general, 1042).isEnabled());
  EXPECT_TRUE(ControlOf<QSpinBox>(multiple, 1079).isEnabled());
  terminate.click();
  allow.click();
  EXPECT_TRUE(ControlOf<QSpinBox>(general, 1040).isEnabled());
  EXPECT_TRUE(ControlOf<QLabel>(general, 1042).isEnabled());
  EXPECT_FALSE(ControlOf<QSpinBox>(multiple, 1079).isEnabled());
  // This label does not follow its box, unlike 1042 on the general page.
  EXPECT_TRUE(ControlOf<QLabel>(multiple, 1058).isEnabled());
  terminate.click();
  EXPECT_FALSE(ControlOf<QSpinBox>(general, 1040).isEnabled());
}

TEST_F(GeneralPagesTest, MultipleLaunchPageWritesTheSwitchAndTheCount) {
  EXPECT_EQ(settings_->GetMultipleStartup(), 0);
  EXPECT_EQ(settings_->GetMultipleStartupCount(), 4);
  CPropMultiInstance page(settings_.Get());
  ShowApplyReload(page, [](CPropMultiInstance& shown) {
    EXPECT_EQ(ControlOf<QSpinBox>(shown, 1079).value(), 4);
    ControlOf<QCheckBox>(shown, 1080).click();
    ControlOf<QSpinBox>(shown, 1079).setValue(12);
  });
  EXPECT_EQ(settings_->GetMultipleStartup(), 1);
  EXPECT_EQ(settings_->GetMultipleStartupCount(), 12);
}

TEST_F(GeneralPagesTest, JumpIntervalsReadInTheirUnits) {
  auto page = TimeLinePage();
  page->show();
  // An interval reads in the largest unit that fits, so 60 seconds become 1 minute and 3600 become
  // 1 hour; the unit word takes no plural.
  EXPECT_EQ(ItemTexts(*page, 1012), (std::vector<QString>{"1 second", "5 second", "10 second", "30 second", "1 minute",
                                                          "5 minute", "10 minute", "30 minute", "1 hour"}));
}

TEST_F(GeneralPagesTest, TimelinePageSelectsTheStoredValuesAndTheFirstItemForUnknownOnes) {
  // Feature 1 brings the two rows for mixed recordings, 1036 and 1037 with their labels, and gives
  // the choice in 1035 other texts than Hide and Show.
  product_->playerFeatures = {1};
  ASSERT_EQ(settings_->SetPauseOnFileOpen(0), S_OK);
  ASSERT_EQ(settings_->SetPauseAfterSeek(1), S_OK);
  // 2 is not among the intervals offered, so the page selects 1 second, and applying writes 1 over
  // it.
  ASSERT_EQ(settings_->SetTimelineJumpPeriodSec(2), S_OK);
  ASSERT_EQ(settings_->SetChapterMarkOriginalOnly(0), S_OK);
  ASSERT_EQ(settings_->SetTimelineThumbnailType(3), S_OK);
  ASSERT_EQ(settings_->SetUseHigherFrameRateInMixed(0), S_OK);
  ASSERT_EQ(settings_->SetHdxTimeLineApplySection(1), S_OK);
  auto page = TimeLinePage();
  ShowApplyReload(*page, [](CPropTimeLine& shown) {
    EXPECT_EQ(ControlOf<QComboBox>(shown, 1011).currentText(), "Playback");
    EXPECT_EQ(ControlOf<QComboBox>(shown, 1024).currentText(), "Pause");
    EXPECT_EQ(ControlOf<QComboBox>(shown, 1012).currentText(), "1 second");
    EXPECT_EQ(ControlOf<QComboBox>(shown, 1035).currentText(), "Include additional still images");
    EXPECT_EQ(ControlOf<QComboBox>(shown, 1038).currentText(), "Show (Large)");
    EXPECT_EQ(ControlOf<QComboBox>(shown, 1036).currentText(), "Set to lower frame rate");
    EXPECT_EQ(ControlOf<QComboBox>(shown, 1037).currentText(), "From start to end of recording");
    EXPECT_TRUE(ControlOf<QComboBox>(shown, 1036).isVisible());
    EXPECT_TRUE(ControlOf<QLabel>(shown, 1111).isVisible());
    // The only control changed here; the values checked after the reload show that the untouched
    // ones write back what they displayed.
    ControlOf<QComboBox>(shown, 1037).setCurrentIndex(0);
  });
  EXPECT_EQ(settings_->GetTimelineJumpPeriodSec(), 1);
  EXPECT_EQ(settings_->GetPauseOnFileOpen(), 0);
  EXPECT_EQ(settings_->GetTimelineThumbnailType(), 3);
  EXPECT_EQ(settings_->GetHdxTimeLineApplySection(), 0);
}

TEST_F(GeneralPagesTest, WithoutFeatureOneTheMixedRateRowsAreHiddenAndWriteNothing) {
  ASSERT_EQ(settings_->SetChapterMarkOriginalOnly(1), S_OK);
  // 7 and 5 stand for no choice of these rows. A page that wrote its hidden rows would replace
  // them with a valid value, so finding them unchanged proves that nothing was written.
  ASSERT_EQ(settings_->SetUseHigherFrameRateInMixed(7), S_OK);
  ASSERT_EQ(settings_->SetHdxTimeLineApplySection(5), S_OK);
  auto page = TimeLinePage();
  ShowApplyReload(*page, [](CPropTimeLine& shown) {
    EXPECT_EQ(ItemTexts(shown, 1035), (std::vector<QString>{"Hide", "Show"}));
    EXPECT_EQ(ControlOf<QComboBox>(shown, 1035).currentText(), "Hide");
    for (unsigned id : {1036u, 1037u, 1111u, 1112u}) EXPECT_FALSE(ControlOf<QWidget>(shown, id).isVisible()) << id;
  });
  EXPECT_EQ(settings_->GetUseHigherFrameRateInMixed(), 7);
  EXPECT_EQ(settings_->GetHdxTimeLineApplySection(), 5);
}

TEST_F(GeneralPagesTest, TimeCodePageOffersThirtyHoursOnlyWithFeatureTen) {
  struct Case {
    bool feature;
    INT stored;
    const char* shown;
    INT written;
  };
  // A stored 2 without feature 10 has no item, so relative time is shown and 0 written over the 2;
  // with the feature the 2 survives. Mode 1 does not need the feature.
  for (const Case c : {Case{false, 2, "Relative time", 0}, Case{true, 2, "Absolute time (30h)", 2},
                       Case{false, 1, "Absolute time", 1}}) {
    // Replaces the whole set, so the feature of one case does not carry over into the next.
    product_->playerFeatures = c.feature ? std::set<INT>{10} : std::set<INT>{};
    ASSERT_EQ(settings_->SetDisplayTimecodeMode(c.stored), S_OK);
    auto page = TimeCodePage();
    ShowApplyReload(*page, [&c](CPropTimeCode& shown) {
      // Control ids are unique within a page only: 1036 is the time code mode here and a frame
      // rate choice on the timeline page.
      EXPECT_EQ(ControlOf<QComboBox>(shown, 1036).currentText(), c.shown) << c.stored;
    });
    EXPECT_EQ(settings_->GetDisplayTimecodeMode(), c.written) << c.stored;
  }
}

TEST_F(GeneralPagesTest, TimeCodeFormatShowsFramesOnlyForAStoredOne) {
  // A stored 1 selects the format with frames. A 3 selects index 0 just as 0 does, and applying
  // turns it into 0.
  for (const auto& [stored, index, written] : {std::tuple{1, 1, 1}, std::tuple{0, 0, 0}, std::tuple{3, 0, 0}}) {
    ASSERT_EQ(settings_->SetRcCounterFrame(stored), S_OK);
    auto page = TimeCodePage();
    // Copied under a new name, since a C++17 lambda cannot capture a structured binding itself.
    ShowApplyReload(*page, [expected = index](CPropTimeCode& shown) {
      EXPECT_EQ(ControlOf<QComboBox>(shown, 1050).currentIndex(), expected);
    });
    EXPECT_EQ(settings_->GetRcCounterFrame(), written) << stored;
  }
}

TEST_F(GeneralPagesTest, PagesNeverShownLeaveTheFileByteIdentical) {
  // Values that a shown page would change, here 2 to 1 and below 90 to 60, so a page that wrote
  // anyway would show up in the bytes.
  ASSERT_EQ(settings_->SetTimelineJumpPeriodSec(2), S_OK);
  ASSERT_EQ(settings_->SetAutoTerminationTimeSec(90), S_OK);
  ASSERT_EQ(settings_->SetDisplayTimecodeMode(2), S_OK);
  ASSERT_EQ(settings_->Save(), S_OK);
  const std::string before = SettingsBytes();
  CPropGeneral general(settings_.Get());
  CPropMultiInstance multiple(settings_.Get());
  auto timeline = TimeLinePage();
  auto timecode = TimeCodePage();
  for (CPropPage* page : std::initializer_list<CPropPage*>{&general, &multiple, timeline.get(), timecode.get()})
    EXPECT_EQ(page->OnApply(), TRUE);
  ASSERT_EQ(settings_->Save(), S_OK);
  EXPECT_EQ(SettingsBytes(), before);
}

TEST_F(GeneralPagesTest, EachPageWritesExactlyItsKeys) {
  // A row holds the product features, the values stored beforehand, the page, and the calls that
  // lead to the expected settings. Those calls include untouched defaults, because a shown page
  // writes out its keys even when nobody changed them.
  CheckWrites({
      {"general",
       {},
       [](IJovPlayerSetting& s) {
         EXPECT_EQ(s.SetUseAutoTermination(1), S_OK);
         EXPECT_EQ(s.SetAutoTerminationTimeSec(90), S_OK);
       },
       [this] { return std::make_unique<CPropGeneral>(settings_.Get()); },
       {},
       [](IJovPlayerSetting& s) {
         EXPECT_EQ(s.SetUseAutoTermination(1), S_OK);
         EXPECT_EQ(s.SetAutoTerminationTimeSec(60), S_OK);
       }},
      {"multiple",
       {},
       [](IJovPlayerSetting& s) { EXPECT_EQ(s.SetMultipleStartupCount(7), S_OK); },
       [this] { return std::make_unique<CPropMultiInstance>(settings_.Get()); },
       {},
       [](IJovPlayerSetting& s) {
         EXPECT_EQ(s.SetMultipleStartupCount(7), S_OK);
         // The switch was not stored beforehand, yet the page writes it along with the count.
         EXPECT_EQ(s.SetMultipleStartup(0), S_OK);
       }},
      {"timeline without feature 1",
       {},
       [](IJovPlayerSetting& s) {
         EXPECT_EQ(s.SetTimelineJumpPeriodSec(2), S_OK);
         // 9 is no thumbnail choice and comes out as 0, the value of the first item.
         EXPECT_EQ(s.SetTimelineThumbnailType(9), S_OK);
       },
       [this] { return TimeLinePage(); },
       {},
       [](IJovPlayerSetting& s) {
         EXPECT_EQ(s.SetPauseOnFileOpen(1), S_OK);
         EXPECT_EQ(s.SetPauseAfterSeek(1), S_OK);
         EXPECT_EQ(s.SetTimelineJumpPeriodSec(1), S_OK);
         // Writes the value just read, so the key is expected from the page without the test
         // fixing what its default is.
         EXPECT_EQ(s.SetChapterMarkOriginalOnly(s.GetChapterMarkOriginalOnly()), S_OK);
         EXPECT_EQ(s.SetTimelineThumbnailType(0), S_OK);
       }},
      {"timeline with feature 1",
       {1},
       [](IJovPlayerSetting& s) { EXPECT_EQ(s.SetUseHigherFrameRateInMixed(4), S_OK); },
       [this] { return TimeLinePage(); },
       {},
       [](IJovPlayerSetting& s) {
         EXPECT_EQ(s.SetPauseOnFileOpen(1), S_OK);
         EXPECT_EQ(s.SetPauseAfterSeek(1), S_OK);
         EXPECT_EQ(s.SetTimelineJumpPeriodSec(1), S_OK);
         EXPECT_EQ(s.SetChapterMarkOriginalOnly(s.GetChapterMarkOriginalOnly()), S_OK);
         // Nothing was stored for the thumbnails in this row, so the default 2 is expected, unlike
         // the 0 that replaces the 9 in the row before.
         EXPECT_EQ(s.SetTimelineThumbnailType(2), S_OK);
         // The stored 4 is unknown, so the first item is written, and in this list that one stands
         // for 1, not 0.
         EXPECT_EQ(s.SetUseHigherFrameRateInMixed(1), S_OK);
         EXPECT_EQ(s.SetHdxTimeLineApplySection(s.GetHdxTimeLineApplySection()), S_OK);
       }},
      {"time code",
       {},
       [](IJovPlayerSetting& s) {
         // Feature 10 is off in this row, so the 2 ends as 0.
         EXPECT_EQ(s.SetDisplayTimecodeMode(2), S_OK);
         EXPECT_EQ(s.SetRcCounterFrame(1), S_OK);
       },
       [this] { return TimeCodePage(); },
       {},
       [](IJovPlayerSetting& s) {
         // The page's read, which also stores the older key's default.
         s.GetDisplayTimecodeMode();
         EXPECT_EQ(s.SetRcCounterFrame(1), S_OK);
         EXPECT_EQ(s.SetDisplayTimecodeMode(0), S_OK);
       }},
  });
}

TEST_F(GeneralPagesTest, Screenshots) {
  // With both features on, the pictures include the rows for mixed recordings and the time code
  // page has its 30 hour choice.
  product_->playerFeatures = {1, 10};
  SaveScreenshots({{[this] { return std::make_unique<CPropGeneral>(settings_.Get()); }, "general"},
                   {[this] { return std::make_unique<CPropMultiInstance>(settings_.Get()); }, "multiple"},
                   {[this] { return TimeLinePage(); }, "timeline"},
                   {[this] { return TimeCodePage(); }, "timecode"}});
}

}  // namespace
