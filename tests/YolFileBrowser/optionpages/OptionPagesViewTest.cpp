/*
 * Tests the startup, icon view, calendar day and thumbnail pages: the defaults they show, the
 * values they store, and their fallback when a stored value has no entry. The pages share one
 * browser setting, and the product's feature set decides which columns and groups they offer. A
 * test changes settings or features first, then builds and shows the page, edits it, and calls
 * OnApply. Several tests keep two pages alive to check that one does not overwrite the other's
 * values.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <memory>
#include <string>

#include "SettingsFixture.h"
#include "YolFileBrowser/optionpages/CPropCalendarDateView.h"
#include "YolFileBrowser/optionpages/CPropIconView.h"
#include "YolFileBrowser/optionpages/CPropStartup.h"
#include "YolFileBrowser/optionpages/CPropThumbnail.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "platform/com/ComObject.h"
#include "support/Screenshot.h"

namespace {

// Captions "Column <id>", and the user's alias for the patient name.
class FakeColumnTable final : public platform::ComObject<IYolColumnTable> {
 public:
  static platform::ComPtr<FakeColumnTable> Create() { return platform::ComPtr<FakeColumnTable>(new FakeColumnTable); }

  BOOL IsColumnValid(INT) noexcept override { return TRUE; }
  // The patient name column gets a caption without its id, so finding "Name alias" in a box shows
  // that the text came from this table.
  HRESULT GetCaption(INT id, std::wstring* text) noexcept override {
    *text = id == kColumnPatientName ? L"Name alias" : L"Column " + std::to_wstring(id);
    return S_OK;
  }
  HRESULT GetGroupCaption(INT id, std::wstring* text) noexcept override { return GetCaption(id, text); }
  HRESULT GetLabelCaption(INT id, std::wstring* text) noexcept override { return GetCaption(id, text); }
  HRESULT GetAscendingCaption(INT id, std::wstring* text) noexcept override { return GetCaption(id, text); }
  HRESULT GetDescendingCaption(INT id, std::wstring* text) noexcept override { return GetCaption(id, text); }

 private:
  FakeColumnTable() = default;
};

// Takes the page as an argument because the icon and calendar pages use the same ids, such as
// 1194, and some tests hold both at once.
template <typename Control>
Control& ControlOf(QWidget& page, UINT id) {
  auto* control = page.findChild<Control*>(QString::number(id));
  if (!control) throw std::runtime_error("no control " + std::to_string(id));
  return *control;
}

QString ShownText(QWidget& page, UINT id) { return ControlOf<QComboBox>(page, id).currentText(); }

class OptionPagesViewTest : public SettingsFixture {
 protected:
  void SetUp() override {
    // The tests below remove one of these at a time: without 4 the column boxes offer fewer
    // entries, and without 17 the thumbnail page hides its type choice. SetUp runs before each
    // test, so a removal does not carry over.
    product_->browserFeatures = {4, 17};
    setting_ = std::make_shared<CBrowserSetting>(log_.Get(), product_.Get(), nullptr, SourceOf(OneMonitor()));
    setting_->Load();
  }

  // The page is built on request, so a test can still change the settings and features before it
  // exists.
  std::unique_ptr<CPropIconView> IconPage() {
    return std::make_unique<CPropIconView>(product_.Get(), setting_, columns_.Get());
  }
  std::unique_ptr<CPropCalendarDateView> CalendarPage() {
    return std::make_unique<CPropCalendarDateView>(product_.Get(), setting_, columns_.Get());
  }
  std::unique_ptr<CPropThumbnail> ThumbnailPage() { return std::make_unique<CPropThumbnail>(product_.Get(), setting_); }

  platform::ComPtr<FakeColumnTable> columns_ = FakeColumnTable::Create();
  std::shared_ptr<CBrowserSetting> setting_;
};

TEST_F(OptionPagesViewTest, TheStartupPageShowsTheDefaults) {
  CPropStartup startup(setting_);
  startup.show();
  SaveScreenshot(startup);
  EXPECT_EQ(ShownText(startup, 1251), "Same view mode as the previous time");
  EXPECT_EQ(ControlOf<QComboBox>(startup, 1251).count(), 7);
}

TEST_F(OptionPagesViewTest, TheIconPageShowsTheDefaults) {
  auto icon = IconPage();
  icon->show();
  SaveScreenshot(*icon);
  EXPECT_EQ(ShownText(*icon, 1194), "Column 0");
  EXPECT_EQ(ShownText(*icon, 1197), "Column 2");
  // "Hide" stands for the stored value -1, which marks an unused slot.
  EXPECT_EQ(ShownText(*icon, 1198), "Hide");
  EXPECT_EQ(ShownText(*icon, 1199), "Hide");
  // The icon page does have these two boxes, but only the calendar page shows them.
  EXPECT_FALSE(ControlOf<QComboBox>(*icon, 1257).isVisible());
  EXPECT_FALSE(ControlOf<QComboBox>(*icon, 1259).isVisible());
  EXPECT_EQ(ControlOf<QComboBox>(*icon, 1194).count(), 21);
  EXPECT_GE(ControlOf<QComboBox>(*icon, 1194).findText("Name alias"), 0);
}

TEST_F(OptionPagesViewTest, TheCalendarPageShowsTheDefaults) {
  auto calendar = CalendarPage();
  calendar->show();
  SaveScreenshot(*calendar);
  EXPECT_EQ(ShownText(*calendar, 1194), "Column 0");
  EXPECT_EQ(ShownText(*calendar, 1257), "Calendar view (day)");
  EXPECT_EQ(ShownText(*calendar, 1259), "By day");
  // The same two ids that stay hidden on the icon page are visible here.
  EXPECT_TRUE(ControlOf<QComboBox>(*calendar, 1257).isVisible());
  EXPECT_EQ(ControlOf<QLabel>(*calendar, 1241).text(),
            "Select the clip information to be displayed in calendar display mode (day)");
}

TEST_F(OptionPagesViewTest, TheThumbnailPageShowsTheDefaults) {
  auto thumbnail = ThumbnailPage();
  thumbnail->show();
  SaveScreenshot(*thumbnail);
  EXPECT_TRUE(ControlOf<QRadioButton>(*thumbnail, 1053).isChecked());
  EXPECT_TRUE(ControlOf<QCheckBox>(*thumbnail, 1218).isChecked());
  EXPECT_TRUE(ControlOf<QCheckBox>(*thumbnail, 1217).isChecked());
  // The default period is 3, which is not the 4 used when a stored period has no entry.
  EXPECT_EQ(ShownText(*thumbnail, 1220), "3");
}

TEST_F(OptionPagesViewTest, APageWritesOnlyOnOkAfterItWasShown) {
  CPropStartup neverShown(setting_);
  // Stored after the page was built, so an OnApply that wrote the page's own state would replace
  // the 2.
  setting_->SetStartupClipViewType(2);
  neverShown.OnApply();
  EXPECT_EQ(setting_->GetStartupClipViewType(), 2);
  auto thumbnailNeverShown = ThumbnailPage();
  thumbnailNeverShown->OnApply();
  EXPECT_EQ(setting_->GetDisplayNewIconBadge(), 1);

  CPropStartup shown(setting_);
  shown.show();
  ControlOf<QComboBox>(shown, 1251).setCurrentIndex(3);
  // The selection alone stores nothing; the value changes to 3 only with OnApply.
  EXPECT_EQ(setting_->GetStartupClipViewType(), 2);
  shown.OnApply();
  EXPECT_EQ(setting_->GetStartupClipViewType(), 3);
}

TEST_F(OptionPagesViewTest, AStoredViewThatIsNotOfferedIsStoredAsThePreviousView) {
  // The box has no entry for view 2, so the page selects the previous view, and OnApply turns the
  // stored 2 into -1.
  setting_->SetStartupClipViewType(2);
  CPropStartup page(setting_);
  page.show();
  EXPECT_EQ(ShownText(page, 1251), "Same view mode as the previous time");
  page.OnApply();
  EXPECT_EQ(setting_->GetStartupClipViewType(), -1);
}

TEST_F(OptionPagesViewTest, AColumnNotOfferedShowsHideAndIsStoredAsHidden) {
  // Must come before the page is built. The column boxes then have 7 entries instead of 21, and
  // the patient name and the surgeon name are no longer among them.
  product_->browserFeatures.erase(4);
  setting_->SetIconViewDispItems({kColumnPatientName, kColumnRecDate, kColumnFileSize, kColumnSurgeonName1});
  auto page = IconPage();
  page->show();

  EXPECT_EQ(ShownText(*page, 1194), "Hide");
  EXPECT_EQ(ShownText(*page, 1197), "Column 1");
  EXPECT_EQ(ControlOf<QComboBox>(*page, 1194).count(), 7);
  page->OnApply();
  // The first and last slots held columns that are not offered and become -1. The two in the
  // middle keep their columns and their places.
  EXPECT_EQ(setting_->GetIconViewDispItems(), (std::vector<INT>{-1, kColumnRecDate, kColumnFileSize, -1}));
}

TEST_F(OptionPagesViewTest, OkOnTheIconPageAloneLeavesTheCalendarDayItems) {
  setting_->SetCalendarDateViewDispItems({kColumnFileName, -1, -1, kColumnTitle});
  auto icon = IconPage();
  auto calendar = CalendarPage();
  icon->show();
  // The entry is looked up by its column id, since its row depends on which columns are offered.
  // Box 1198 is the third of the four slots.
  ControlOf<QComboBox>(*icon, 1198).setCurrentIndex(ControlOf<QComboBox>(*icon, 1198).findData(kColumnFileSize));

  icon->OnApply();
  // The calendar page was never shown, so its OnApply must leave the stored day items alone.
  calendar->OnApply();

  EXPECT_EQ(setting_->GetIconViewDispItems(), (std::vector<INT>{0, 2, kColumnFileSize, -1}));
  EXPECT_EQ(setting_->GetCalendarDateViewDispItems(), (std::vector<INT>{kColumnFileName, -1, -1, kColumnTitle}));
}

TEST_F(OptionPagesViewTest, TheCalendarPageStoresItsChoices) {
  // Both values start at 1, the second entry, so choosing the first entry on the page is a change
  // that can be seen in the setting.
  setting_->SetCalendarMonthMoveTo(1);
  setting_->SetCalReportGroupType(1);
  auto page = CalendarPage();
  page->show();
  EXPECT_EQ(ShownText(*page, 1257), "Calendar report view");
  EXPECT_EQ(ShownText(*page, 1259), "By month");
  ControlOf<QComboBox>(*page, 1257).setCurrentIndex(0);
  ControlOf<QComboBox>(*page, 1259).setCurrentIndex(0);
  ControlOf<QComboBox>(*page, 1199).setCurrentIndex(ControlOf<QComboBox>(*page, 1199).findData(kColumnSex));

  page->OnApply();

  EXPECT_EQ(setting_->GetCalendarMonthMoveTo(), 0);
  EXPECT_EQ(setting_->GetCalReportGroupType(), 0);
  // Box 1199 is the fourth slot; the other three keep their defaults of 0, 2 and -1.
  EXPECT_EQ(setting_->GetCalendarDateViewDispItems(), (std::vector<INT>{0, 2, -1, kColumnSex}));
  // The icon view has its own list of items, which the calendar page must not write.
  EXPECT_EQ(setting_->GetIconViewDispItems(), (std::vector<INT>{0, 2, -1, -1}));
}

// A destination the month view cannot open is never written back: the
// first entry is shown and stored instead.
TEST_F(OptionPagesViewTest, AMonthDestinationWithoutAnEntryIsStoredAsTheDefault) {
  // Covers a value below the first entry, one just past the last valid value of 1, and one far
  // outside.
  for (const INT stored : {-1, 2, 7}) {
    SCOPED_TRACE(stored);
    setting_->SetCalendarMonthMoveTo(stored);
    setting_->SetCalReportGroupType(stored);
    auto page = CalendarPage();
    page->show();
    EXPECT_EQ(ShownText(*page, 1257), "Calendar view (day)");
    page->OnApply();
    EXPECT_EQ(setting_->GetCalendarMonthMoveTo(), 0);
    EXPECT_EQ(setting_->GetCalReportGroupType(), 0);
  }
}

TEST_F(OptionPagesViewTest, ABadgePeriodWithoutAnEntryIsStoredAsFour) {
  // Takes a value on each side of the offered periods; 30 is still accepted, as the next test
  // shows.
  for (const INT stored : {0, 31}) {
    SCOPED_TRACE(stored);
    setting_->SetDisplayNewIconBadgePeriod(stored);
    auto page = ThumbnailPage();
    page->show();
    EXPECT_EQ(ShownText(*page, 1220), "4");
    page->OnApply();
    EXPECT_EQ(setting_->GetDisplayNewIconBadgePeriod(), 4);
  }
}

TEST_F(OptionPagesViewTest, TheThumbnailPageStoresItsChoices) {
  setting_->SetDisplayNewIconBadgePeriod(30);
  auto page = ThumbnailPage();
  page->show();
  EXPECT_EQ(ShownText(*page, 1220), "30");
  // This choice is stored as 2, whereas the default has the other radio button, 1053, checked.
  ControlOf<QRadioButton>(*page, 1114).setChecked(true);
  ControlOf<QCheckBox>(*page, 1218).setChecked(false);
  ControlOf<QCheckBox>(*page, 1217).setChecked(false);

  page->OnApply();

  EXPECT_EQ(setting_->GetClipThumbnailType(), 2);
  EXPECT_EQ(setting_->GetDisplayNewIconBadge(), 0);
  EXPECT_EQ(setting_->GetDisplayClipIconBadge(), 0);
  // The period is kept at 30 although its box is disabled once new badges are off.
  EXPECT_EQ(setting_->GetDisplayNewIconBadgePeriod(), 30);
}

TEST_F(OptionPagesViewTest, ThePeriodIsEnabledOnlyWhileNewBadgesAreOn) {
  setting_->SetDisplayNewIconBadge(0);
  auto page = ThumbnailPage();
  page->show();
  // Besides the period box, the controls 1221 and 1222 follow the switch as well.
  for (const UINT id : {1221u, 1222u, 1220u}) EXPECT_FALSE(ControlOf<QWidget>(*page, id).isEnabled()) << id;
  ControlOf<QCheckBox>(*page, 1218).click();
  for (const UINT id : {1221u, 1222u, 1220u}) EXPECT_TRUE(ControlOf<QWidget>(*page, id).isEnabled()) << id;
}

TEST_F(OptionPagesViewTest, WithoutTheTypeChoiceTheBadgeGroupTakesItsPlaceAndTheTypeIsKept) {
  setting_->SetClipThumbnailType(1);
  // Built while the type choice is still offered. It stays open so that its layout can be compared
  // with that of the second page.
  auto withChoice = ThumbnailPage();
  withChoice->show();
  product_->browserFeatures.erase(17);
  auto withoutChoice = ThumbnailPage();
  withoutChoice->show();
  SaveScreenshot(*withoutChoice);

  EXPECT_FALSE(ControlOf<QGroupBox>(*withoutChoice, 1296).isVisible());
  // The badge group moves up to where the type group sits on the other page, so no gap is left.
  EXPECT_EQ(ControlOf<QGroupBox>(*withoutChoice, 1297).y(), ControlOf<QGroupBox>(*withChoice, 1296).y());
  withoutChoice->OnApply();
  // With the choice hidden, OnApply must not replace the stored type 1 with whatever the hidden
  // buttons hold.
  EXPECT_EQ(setting_->GetClipThumbnailType(), 1);
}

}  // namespace
