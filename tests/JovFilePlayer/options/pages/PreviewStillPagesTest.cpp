/*
 * Checks the preview, layout, still capture, still tab and still view pages against the real
 * settings. Maker functions build the pages on demand, and the write table stores values, shows a
 * page, applies it and compares the resulting file with one set by hand. Other tests cover which
 * list items and controls the product's features bring out, and that edits stay in the page until
 * OnApply. Features must be set before a page is made, since the tests make a new page for each
 * set of features.
 */
#include <QComboBox>
#include <QRadioButton>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "JovFilePlayer/options/pages/CPropPreview.h"
#include "JovFilePlayer/options/pages/CPropPreviewLayout.h"
#include "JovFilePlayer/options/pages/CPropStillCapture.h"
#include "JovFilePlayer/options/pages/CPropStillTab.h"
#include "JovFilePlayer/options/pages/CPropStillView.h"
#include "PageTableFixture.h"

namespace {

class PreviewStillPagesTest : public PageTableFixture {
 protected:
  MakePage Preview() {
    // The maker captures this and fetches settings_ when it is called. CheckWrites replaces
    // settings_ after the table has been built, so a pointer fetched while building the table
    // would be out of date by the time the page is made.
    return [this] { return std::make_unique<CPropPreview>(product_.Get(), settings_.Get()); };
  }
  MakePage Layout() {
    return [this] { return std::make_unique<CPropPreviewLayout>(settings_.Get()); };
  }
  MakePage Capture() {
    return [this] { return std::make_unique<CPropStillCapture>(product_.Get(), settings_.Get()); };
  }
  MakePage StillTab() {
    return [this] { return std::make_unique<CPropStillTab>(settings_.Get()); };
  }
  MakePage StillView() {
    return [this] { return std::make_unique<CPropStillView>(product_.Get(), settings_.Get()); };
  }
};

TEST_F(PreviewStillPagesTest, StoredValuesShowAsTheirItemsAndOkWritesExactlyThePagesKeys) {
  // A case lists its name, the product's features, the values stored beforehand, the page, the
  // texts its controls must show and the setters that reproduce what OK writes. A stored value the
  // page does not know is shown as one of its own items, and OK replaces it with that item's
  // value.
  CheckWrites({
      {"preview: old type 2, unknown pause field, feature 23 off",
       {},
       [](IJovPlayerSetting& s) {
         EXPECT_EQ(s.SetDeinterlaceType(9), S_OK);
         EXPECT_EQ(s.SetPauseFieldType(7), S_OK);
         EXPECT_EQ(s.SetVsyncPreview(0), S_OK);
         // With feature 23 off the page must leave this key alone. The expected setters do not
         // mention it, so the 5 has to survive OK.
         EXPECT_EQ(s.SetColorConvertPreview(5), S_OK);
       },
       Preview(),
       {{1076, "Deinterlacing (Type 2)"}, {1077, "Upper field"}, {1018, "unchecked"}},
       [](IJovPlayerSetting& s) {
         // OK normalises what was stored: 9 shows as Type 2 and is written back as 10, and the
         // unknown pause field 7 shows as the upper field and becomes 0.
         EXPECT_EQ(s.SetDeinterlaceType(10), S_OK);
         EXPECT_EQ(s.SetPauseFieldType(0), S_OK);
         EXPECT_EQ(s.SetVsyncPreview(0), S_OK);
       }},
      {"preview defaults with feature 23",
       {23},
       [](IJovPlayerSetting&) {},
       Preview(),
       {{1076, "Deinterlacing (Type 1)"}, {1077, "Frame interpolation"}, {1018, "checked"}, {1066, "unchecked"}},
       [](IJovPlayerSetting& s) {
         // Nothing was stored, yet OK writes the shown defaults out as explicit keys. The colour
         // conversion key is among them here because feature 23 is on.
         EXPECT_EQ(s.SetDeinterlaceType(266), S_OK);
         EXPECT_EQ(s.SetPauseFieldType(2), S_OK);
         EXPECT_EQ(s.SetVsyncPreview(1), S_OK);
         EXPECT_EQ(s.SetColorConvertPreview(0), S_OK);
       }},
      {"layout: unknown channel",
       {},
       [](IJovPlayerSetting& s) {
         EXPECT_EQ(s.SetStartupPreviewLayoutMode(3), S_OK);
         // Channel 5 is not one the page knows, so it falls back to the closing channel, written
         // as 0. The layout mode 3 is known and stays.
         EXPECT_EQ(s.SetStartupPreviewTrackNo(5), S_OK);
       },
       Layout(),
       {{1026, "Picture-in-picture"}, {1027, "Same as the display channel when closing"}},
       [](IJovPlayerSetting& s) {
         EXPECT_EQ(s.SetStartupPreviewLayoutMode(3), S_OK);
         EXPECT_EQ(s.SetStartupPreviewTrackNo(0), S_OK);
       }},
      {"layout: channel 4",
       {},
       [](IJovPlayerSetting& s) {
         // Here the mode is the unknown value: 9 falls back to the closing mode and is written as
         // 0, while channel 4 is kept.
         EXPECT_EQ(s.SetStartupPreviewLayoutMode(9), S_OK);
         EXPECT_EQ(s.SetStartupPreviewTrackNo(4), S_OK);
       },
       Layout(),
       {{1026, "Same as the display mode when closing"}, {1027, "Channel 4"}},
       [](IJovPlayerSetting& s) {
         EXPECT_EQ(s.SetStartupPreviewLayoutMode(0), S_OK);
         EXPECT_EQ(s.SetStartupPreviewTrackNo(4), S_OK);
       }},
      {"capture: JPEG XR read as JPEG without feature 36, feature 37 off",
       {35},
       [](IJovPlayerSetting& s) {
         // 7 is JPEG XR, which needs feature 36. With feature 35 alone the page shows JPEG, and OK
         // then stores 1 in place of the 7.
         EXPECT_EQ(s.SetStillFileFormatType(7), S_OK);
         EXPECT_EQ(s.SetStillInterpolationType(1), S_OK);
         // Feature 37 is off, so this 0 must come through OK untouched.
         EXPECT_EQ(s.SetStillConvertBT2020toBT709(0), S_OK);
       },
       Capture(),
       {{1082, "JPEG"}, {1081, "Upper field"}},
       [](IJovPlayerSetting& s) {
         EXPECT_EQ(s.SetStillFileFormatType(1), S_OK);
         EXPECT_EQ(s.SetStillInterpolationType(1), S_OK);
       }},
      {"capture: 48-bit PNG and conversion with features 35, 36 and 37",
       {35, 36, 37},
       [](IJovPlayerSetting& s) {
         EXPECT_EQ(s.SetStillFileFormatType(6), S_OK);
         // The unknown interpolation 9 shows as None and is written as 0.
         EXPECT_EQ(s.SetStillInterpolationType(9), S_OK);
       },
       Capture(),
       {{1082, "PNG (48bit RGB)"}, {1081, "None"}, {1066, "checked"}},
       [](IJovPlayerSetting& s) {
         EXPECT_EQ(s.SetStillFileFormatType(6), S_OK);
         EXPECT_EQ(s.SetStillInterpolationType(0), S_OK);
         // The case stores no conversion value; the box is checked by default, and with feature 37
         // on OK writes that default as 1.
         EXPECT_EQ(s.SetStillConvertBT2020toBT709(1), S_OK);
       }},
      {"still tab: unknown text kind",
       {},
       [](IJovPlayerSetting& s) {
         // Text kind 2 is unknown to the page, which shows the file name and writes 0.
         EXPECT_EQ(s.SetStillTextType(2), S_OK);
         EXPECT_EQ(s.SetUseStillListCheckBox(0), S_OK);
       },
       StillTab(),
       {{1046, "File name"}, {1066, "unchecked"}},
       [](IJovPlayerSetting& s) {
         EXPECT_EQ(s.SetStillTextType(0), S_OK);
         EXPECT_EQ(s.SetUseStillListCheckBox(0), S_OK);
       }},
      {"still tab defaults",
       {},
       [](IJovPlayerSetting&) {},
       StillTab(),
       {{1046, "Timecode"}, {1066, "checked"}},
       [](IJovPlayerSetting& s) {
         EXPECT_EQ(s.SetStillTextType(3), S_OK);
         EXPECT_EQ(s.SetUseStillListCheckBox(1), S_OK);
       }},
      {"still view: 2 is the actual size, feature 39 off",
       {},
       [](IJovPlayerSetting& s) {
         // Any reading of this key as a plain flag would take 2 for fit to window. The page shows
         // it as the actual size, with 1013 checked, and writes 0.
         EXPECT_EQ(s.SetInitialStillSizefitToWindow(2), S_OK);
         // The clipping key belongs to feature 39, so with the feature off the stored 1 must
         // remain.
         EXPECT_EQ(s.SetUseStillClipping(1), S_OK);
       },
       StillView(),
       {{1014, "unchecked"}, {1013, "checked"}},
       [](IJovPlayerSetting& s) { EXPECT_EQ(s.SetInitialStillSizefitToWindow(0), S_OK); }},
      {"still view defaults with feature 39",
       {39},
       [](IJovPlayerSetting&) {},
       StillView(),
       {{1014, "checked"}, {1013, "unchecked"}, {1025, "unchecked"}},
       [](IJovPlayerSetting& s) {
         EXPECT_EQ(s.SetInitialStillSizefitToWindow(1), S_OK);
         EXPECT_EQ(s.SetUseStillClipping(0), S_OK);
       }},
  });
}

// Feature 36 adds JPEG XR and feature 35 adds the 48-bit TIFF and PNG, while the 48-bit JPEG XR
// needs both. The whole list is compared, so the order of the items counts too.
TEST_F(PreviewStillPagesTest, StillFormatsFollowFeatures35And36) {
  struct Case {
    std::set<INT> features;
    std::vector<QString> formats;
  };
  const Case cases[] = {
      {{}, {"JPEG", "JPEG (4:2:2)", "TIFF", "PNG"}},
      {{36}, {"JPEG", "JPEG (4:2:2)", "TIFF", "PNG", "JPEG XR"}},
      {{35}, {"JPEG", "JPEG (4:2:2)", "TIFF", "TIFF (48bit RGB)", "PNG", "PNG (48bit RGB)"}},
      {{35, 36},
       {"JPEG", "JPEG (4:2:2)", "TIFF", "TIFF (48bit RGB)", "PNG", "PNG (48bit RGB)", "JPEG XR", "JPEG XR (48bit)"}},
  };
  for (const Case& c : cases) {
    product_->playerFeatures = c.features;
    // The first call returns the maker and the second makes the page, under the features set just
    // above.
    auto page = Capture()();
    page->show();
    EXPECT_EQ(ItemTexts(*page, 1082), c.formats) << c.features.size();
  }
}

// Ids are unique within a page but not across pages: 1066 is looked up on both the preview and the
// capture page.
TEST_F(PreviewStillPagesTest, FeatureSwitchedControlsShowOnlyWithTheirFeature) {
  struct Case {
    INT feature;
    MakePage make;
    unsigned id;
  };
  const Case cases[] = {{23, Preview(), 1066}, {37, Capture(), 1066}, {39, StillView(), 1025}};
  for (const Case& c : cases) {
    for (const bool on : {false, true}) {
      product_->playerFeatures = on ? std::set<INT>{c.feature} : std::set<INT>{};
      auto page = c.make();
      page->show();
      // ControlOf throws when the id is not found, so the control must exist with the feature off
      // and merely be hidden. isVisible is true only once the page itself is shown, hence the
      // show() first.
      EXPECT_EQ(ControlOf<QWidget>(*page, c.id).isVisible(), on) << c.feature;
    }
  }
}

TEST_F(PreviewStillPagesTest, ShownAndChangedValuesReachTheSettingsOnlyOnOk) {
  // Features 35 and 36 together give the format list its full eight items, so index 7 below
  // exists.
  product_->playerFeatures = {35, 36, 39};
  ASSERT_EQ(settings_->SetDeinterlaceType(9), S_OK);
  ASSERT_EQ(settings_->SetStartupPreviewTrackNo(5), S_OK);
  auto preview = Preview()();
  auto layout = Layout()();
  auto capture = Capture()();
  auto view = StillView()();
  for (CPropPage* page : {preview.get(), layout.get(), capture.get(), view.get()}) page->show();
  ControlOf<QComboBox>(*layout, 1027).setCurrentIndex(3);
  ControlOf<QComboBox>(*capture, 1082).setCurrentIndex(7);
  ControlOf<QRadioButton>(*view, 1013).click();
  // The pages already show 9 as Type 2 and channel 5 as the closing channel, and three controls
  // have been changed, but the settings still return the stored values and the defaults.
  EXPECT_EQ(settings_->GetDeinterlaceType(), 9);
  EXPECT_EQ(settings_->GetStartupPreviewTrackNo(), 5);
  EXPECT_EQ(settings_->GetStillFileFormatType(), 5);
  EXPECT_EQ(settings_->GetInitialStillSizefitToWindow(), 1);
  for (CPropPage* page : {preview.get(), layout.get(), capture.get(), view.get()}) EXPECT_EQ(page->OnApply(), TRUE);
  // Saving and reopening makes the checks below read what reached the file rather than what is in
  // memory.
  Reload();
  // Nobody touched this list; OK alone turned the stored 9 into 10.
  EXPECT_EQ(settings_->GetDeinterlaceType(), 10);
  EXPECT_EQ(settings_->GetStartupPreviewTrackNo(), 3);
  // List positions count from 0 and stored formats from 1, so index 7, the 48-bit JPEG XR, is
  // stored as 8.
  EXPECT_EQ(settings_->GetStillFileFormatType(), 8);
  EXPECT_EQ(settings_->GetInitialStillSizefitToWindow(), 0);
}

TEST_F(PreviewStillPagesTest, Screenshots) {
  // All the features are on, so that the pictures include the switched controls and the full
  // format list.
  product_->playerFeatures = {23, 35, 36, 37, 39};
  SaveScreenshots({{Preview(), "preview"},
                   {Layout(), "layout"},
                   {Capture(), "capture"},
                   {StillTab(), "stilltab"},
                   {StillView(), "stillview"}});
}

}  // namespace
