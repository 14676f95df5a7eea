/*
 * Tests six option pages against a settings object: what their controls show for stored values,
 * and what OnApply puts back. The fixture's helpers return factories rather than pages, so a test
 * can store values and set the product's features first and build the page afterwards. A page
 * takes its values when it is shown and hands them over in OnApply, which is why the tests keep to
 * the order store, make, show, change, apply, reload. Controls are looked up by their numeric ids.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "JovFilePlayer/options/pages/CPropContents.h"
#include "JovFilePlayer/options/pages/CPropFixedDestFolder.h"
#include "JovFilePlayer/options/pages/CPropInfoTab.h"
#include "JovFilePlayer/options/pages/CPropMovieTab.h"
#include "JovFilePlayer/options/pages/CPropProjectFile.h"
#include "JovFilePlayer/options/pages/CPropServerSave.h"
#include "PageTableFixture.h"

namespace {

// The lambdas capture this and call settings_.Get() when they run, so a page gets the settings
// object held at that moment, not the one held when the factory was made. The factories must not
// outlive the fixture.
class RecordInfoPagesTest : public PageTableFixture {
 protected:
  MakePage Contents() {
    return [this] { return std::make_unique<CPropContents>(product_.Get(), settings_.Get()); };
  }
  MakePage MovieTab() {
    return [this] { return std::make_unique<CPropMovieTab>(settings_.Get()); };
  }
  MakePage InfoTab() {
    return [this] { return std::make_unique<CPropInfoTab>(settings_.Get()); };
  }
  MakePage ServerSave() {
    return [this] { return std::make_unique<CPropServerSave>(settings_.Get()); };
  }
  MakePage ProjectFile() {
    return [this] { return std::make_unique<CPropProjectFile>(settings_.Get()); };
  }
  MakePage FixedDest() {
    return [this] { return std::make_unique<CPropFixedDestFolder>(settings_.Get()); };
  }
};

// A row holds a label, the player features, the values stored beforehand, the page, the expected
// state by control id, and the values expected after OK. Unknown stored numbers fall back to an
// item and are written as that item: age format 4 shows "Age at time of record" and becomes 1,
// project place 3 shows "Local disk" and becomes 0.
TEST_F(RecordInfoPagesTest, StoredValuesShowAsTheirItemsAndOkWritesExactlyThePagesKeys) {
  CheckWrites({
      {"contents: feature 13 off keeps the hidden preset switch",
       {},
       [](IJovPlayerSetting& s) {
         EXPECT_EQ(s.SetChangeTabPageStill(0), S_OK);
         EXPECT_EQ(s.SetUseMultiEditingPreset(1), S_OK);
       },
       Contents(),
       {{1044, "unchecked"}, {1043, "checked"}},
       [](IJovPlayerSetting& s) {
         EXPECT_EQ(s.SetChangeTabPageStill(0), S_OK);
         EXPECT_EQ(s.SetChangeTabPageInOut(1), S_OK);
         // The preset stays 1 although its switch is hidden without feature 13: OK must carry the
         // stored value through and not write an unchecked 0.
         EXPECT_EQ(s.SetUseMultiEditingPreset(1), S_OK);
       }},
      {"contents defaults with feature 13",
       {13},
       [](IJovPlayerSetting&) {},
       Contents(),
       {{1044, "checked"}, {1043, "checked"}, {1132, "unchecked"}},
       [](IJovPlayerSetting& s) {
         EXPECT_EQ(s.SetChangeTabPageStill(1), S_OK);
         // Nothing stored this value in the setup, so the 1 is the default of the checked box
         // 1043.
         EXPECT_EQ(s.SetChangeTabPageInOut(1), S_OK);
         EXPECT_EQ(s.SetUseMultiEditingPreset(0), S_OK);
       }},
      {"movie tab defaults",
       {},
       [](IJovPlayerSetting&) {},
       MovieTab(),
       {{1067, "unchecked"}, {1066, "checked"}},
       [](IJovPlayerSetting& s) {
         EXPECT_EQ(s.SetUseMovieExportSelectedInOut(0), S_OK);
         EXPECT_EQ(s.SetUseMovieListCheckBox(1), S_OK);
       }},
      {"information tab: unknown age format",
       {},
       [](IJovPlayerSetting& s) { EXPECT_EQ(s.SetIsAgeAtRecordDate(4), S_OK); },
       InfoTab(),
       {{1117, "Age at time of record"}},
       [](IJovPlayerSetting& s) { EXPECT_EQ(s.SetIsAgeAtRecordDate(1), S_OK); }},
      {"information tab: current age",
       {},
       [](IJovPlayerSetting& s) { EXPECT_EQ(s.SetIsAgeAtRecordDate(0), S_OK); },
       InfoTab(),
       {{1117, "Current age"}},
       [](IJovPlayerSetting& s) { EXPECT_EQ(s.SetIsAgeAtRecordDate(0), S_OK); }},
      {"server save",
       {},
       [](IJovPlayerSetting& s) {
         EXPECT_EQ(s.SetServerSaveUserMark(0), S_OK);
         EXPECT_EQ(s.SetRecreateUserMarkStillFile(0), S_OK);
       },
       ServerSave(),
       {{1044, "unchecked"}, {1045, "unchecked"}, {1043, "checked"}},
       [](IJovPlayerSetting& s) {
         EXPECT_EQ(s.SetServerSaveUserMark(0), S_OK);
         EXPECT_EQ(s.SetRecreateUserMarkStillFile(0), S_OK);
         // Control 1043 was not touched by the setup either; it shows its default, checked, and OK
         // writes that out as 1.
         EXPECT_EQ(s.SetServerSaveInOut(1), S_OK);
       }},
      {"project file: unknown place",
       {},
       [](IJovPlayerSetting& s) { EXPECT_EQ(s.SetProjectFileDestType(3), S_OK); },
       ProjectFile(),
       {{1071, "Local disk"}},
       [](IJovPlayerSetting& s) { EXPECT_EQ(s.SetProjectFileDestType(0), S_OK); }},
      {"project file: beside the videos",
       {},
       [](IJovPlayerSetting& s) { EXPECT_EQ(s.SetProjectFileDestType(1), S_OK); },
       ProjectFile(),
       {{1071, "Same folder as the video files"}},
       [](IJovPlayerSetting& s) { EXPECT_EQ(s.SetProjectFileDestType(1), S_OK); }},
      {"fixed destination default",
       {},
       [](IJovPlayerSetting&) {},
       FixedDest(),
       {{1051, "Client"}},
       [](IJovPlayerSetting& s) { EXPECT_EQ(s.SetFixedDestFolderAppName(L"Client"), S_OK); }},
  });
}

// The same page is built once per feature state, because the features must be set before the page
// is made.
TEST_F(RecordInfoPagesTest, PresetSwitchIsVisibleOnlyWithFeature13) {
  for (const bool on : {false, true}) {
    product_->playerFeatures = on ? std::set<INT>{13} : std::set<INT>{};
    // The first call gives the factory, the second one builds the page.
    auto page = Contents()();
    // Qt reports a child as visible only once its window is shown, so without this the check would
    // fail for feature 13 as well.
    page->show();
    EXPECT_EQ(ControlOf<QCheckBox>(*page, 1132).isVisible(), on);
  }
}

// The dependent box is cleared while enabled, then its switch goes off, on and off again. The box
// must follow with its enabled state, and OK must still store its cleared state while it is
// greyed.
TEST_F(RecordInfoPagesTest, GreyedDependentBoxesFollowTheirSwitchAndKeepTheirState) {
  struct Case {
    const char* name;
    MakePage make;
    unsigned master;
    unsigned dependent;
    // Reads settings_ when it is called, so it sees the value after OnApply and Reload and not the
    // one at the time the table was built.
    std::function<INT()> dependentValue;
  };
  const Case cases[] = {
      {"movie tab", MovieTab(), 1067, 1066, [this] { return settings_->GetUseMovieListCheckBox(); }},
      {"server save", ServerSave(), 1044, 1045, [this] { return settings_->GetRecreateUserMarkStillFile(); }},
  };
  // The movie tab's switch is off by default, which would grey the dependent box from the start,
  // and a click on a disabled box does nothing in Qt.
  ASSERT_EQ(settings_->SetUseMovieExportSelectedInOut(1), S_OK);
  // The dependent box has to start checked, so that the single click below clears it.
  ASSERT_EQ(settings_->SetUseMovieListCheckBox(1), S_OK);
  for (const Case& c : cases) {
    auto page = c.make();
    page->show();
    auto& master = ControlOf<QCheckBox>(*page, c.master);
    auto& dependent = ControlOf<QCheckBox>(*page, c.dependent);
    EXPECT_TRUE(dependent.isEnabled()) << c.name;
    dependent.click();
    master.click();
    EXPECT_FALSE(dependent.isEnabled()) << c.name;
    master.click();
    EXPECT_TRUE(dependent.isEnabled()) << c.name;
    // Leaves the switch off for OnApply; this is the state in which a greyed box could lose its
    // value.
    master.click();
    EXPECT_EQ(page->OnApply(), TRUE);
    Reload();
    // Cleared by the user before its switch greyed it: stored cleared.
    EXPECT_EQ(c.dependentValue(), 0) << c.name;
  }
}

// The first page is typed into and dropped without OnApply, the second is applied. An empty name
// must be stored as empty and not turn back into "Client", and the blanks around " Viewer 2 " must
// survive.
TEST_F(RecordInfoPagesTest, ApplicationNameIsStoredAsTypedAndOnlyOnOk) {
  for (const QString& typed : {QString(), QStringLiteral(" Viewer 2 ")}) {
    CPropFixedDestFolder page(settings_.Get());
    page.show();
    ControlOf<QLineEdit>(page, 1051).setText(typed);
    Reload();
    EXPECT_STREQ(settings_->GetFixedDestFolderAppName(), L"Client");
    CPropFixedDestFolder again(settings_.Get());
    again.show();
    ControlOf<QLineEdit>(again, 1051).setText(typed);
    EXPECT_EQ(again.OnApply(), TRUE);
    Reload();
    EXPECT_EQ(std::wstring(settings_->GetFixedDestFolderAppName()), typed.toStdWString());
    // The next pass expects "Client" again before its own OnApply, so the name stored by this pass
    // has to go.
    StartAfresh();
  }
}

// OnApply on a page that was not shown has no loaded values to write, and must not write the blank
// state of its controls instead.
TEST_F(RecordInfoPagesTest, PagesNeverShownLeaveTheFileByteIdentical) {
  product_->playerFeatures = {13};
  ASSERT_EQ(settings_->SetUseMultiEditingPreset(1), S_OK);
  // The numbers 4 here and 3 below are ones a shown page would rewrite as 1 and 0, so a page that
  // wrote anything would change the file.
  ASSERT_EQ(settings_->SetIsAgeAtRecordDate(4), S_OK);
  ASSERT_EQ(settings_->SetProjectFileDestType(3), S_OK);
  ASSERT_EQ(settings_->Save(), S_OK);
  // Taken after a save, and compared after another one, so the two sets of bytes differ only if a
  // page changed a value.
  const std::string before = SettingsBytes();
  for (const MakePage& make : {Contents(), MovieTab(), InfoTab(), ServerSave(), ProjectFile(), FixedDest()})
    EXPECT_EQ(make()->OnApply(), TRUE);
  ASSERT_EQ(settings_->Save(), S_OK);
  EXPECT_EQ(SettingsBytes(), before);
}

TEST_F(RecordInfoPagesTest, Screenshots) {
  // Feature 13 brings the preset switch into the picture of the contents page.
  product_->playerFeatures = {13};
  SaveScreenshots({{Contents(), "contents"},
                   {MovieTab(), "movietab"},
                   {InfoTab(), "infotab"},
                   {ServerSave(), "serversave"},
                   {ProjectFile(), "projectfile"},
                   {FixedDest(), "fixeddest"}});
}

}  // namespace
