/*
 * Shows the age, tooltip, mask and licence pages over live setting objects, works their controls
 * by id and checks what reaches the settings. Each test starts with a new player setting and a
 * browser setting built on top of it; the pages share that browser setting. The usual path is to
 * store values, build and show the page, change a control, then call OnApply and read the setting
 * back. The last three tests skip the page and call ReadLicenseText on a file they have just
 * written.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "OptionPageControls.h"
#include "SettingsFixture.h"
#include "YolFileBrowser/optionpages/CPropClipProp.h"
#include "YolFileBrowser/optionpages/CPropLicense.h"
#include "YolFileBrowser/optionpages/CPropMedicalInfoMaskList.h"
#include "YolFileBrowser/optionpages/CPropTooltip.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "common/ui/LicenseText.h"
#include "platform/com/ComObject.h"
#include "support/Screenshot.h"

namespace {

// Group captions "Group <id>", the way the column table strips a numbered
// column's digits.
class GroupCaptionTable final : public platform::ComObject<IYolColumnTable> {
 public:
  // The constructor is private, so a table can only be made here and is held by a ComPtr from the
  // start.
  static platform::ComPtr<GroupCaptionTable> Create() {
    return platform::ComPtr<GroupCaptionTable>(new GroupCaptionTable);
  }

  BOOL IsColumnValid(INT) noexcept override { return TRUE; }
  HRESULT GetCaption(INT id, std::wstring* text) noexcept override {
    *text = L"Caption " + std::to_wstring(id);
    return S_OK;
  }
  // Answers differently from the other caption getters on purpose: for column 27 this gives "Group
  // 27" and they give "Caption 27", so a page that asks for the wrong kind of caption fails the
  // text check.
  HRESULT GetGroupCaption(INT id, std::wstring* text) noexcept override {
    *text = L"Group " + std::to_wstring(id);
    return S_OK;
  }
  HRESULT GetLabelCaption(INT id, std::wstring* text) noexcept override { return GetCaption(id, text); }
  HRESULT GetAscendingCaption(INT id, std::wstring* text) noexcept override { return GetCaption(id, text); }
  HRESULT GetDescendingCaption(INT id, std::wstring* text) noexcept override { return GetCaption(id, text); }

 private:
  GroupCaptionTable() = default;
};

// Lists the columns in the row order the mask page must show. The 14 written out and the 25 from
// 59 to 83 make 39. Column 17 and columns 28 and 29 are left out, so a row number cannot be turned
// into a column id by adding an offset: row 1 is column 18 and row 10 is column 27.
const std::vector<INT> kMaskableColumns = [] {
  std::vector<INT> columns{16, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 30, 31, 32};
  for (INT id = 59; id <= 83; ++id) columns.push_back(id);
  return columns;
}();

class OptionPagesDisplayTest : public SettingsFixture {
 protected:
  void SetUp() override {
    // The player setting has to exist before the browser setting that is given its pointer. If
    // creating it fails, the fatal assertion ends SetUp and the test body does not run.
    ASSERT_EQ(CreatePlayerSetting(player_.ReleaseAndGetAddressOf(), log_.Get(), product_.Get(), SourceOf(OneMonitor())),
              S_OK);
    setting_ = std::make_shared<CBrowserSetting>(log_.Get(), product_.Get(), player_.Get(), SourceOf(OneMonitor()));
    setting_->Load();
  }

  std::unique_ptr<CPropMedicalInfoMaskList> MaskPage() {
    return std::make_unique<CPropMedicalInfoMaskList>(setting_, columns_.Get());
  }

  // Reads the column ids stored under Qt::UserRole from top to bottom, so the result checks both
  // which columns are listed and their order.
  static std::vector<INT> ListedColumns(QListWidget& list) {
    std::vector<INT> columns;
    for (int row = 0; row < list.count(); ++row) columns.push_back(list.item(row)->data(Qt::UserRole).toInt());
    return columns;
  }

  // Binary mode writes the bytes unchanged, zero bytes and line ends included. The stream is a
  // temporary that closes at the end of the statement, so the file is complete before anything
  // reads it.
  void WriteLicense(const std::string& bytes) { std::ofstream(data_.File("License.txt"), std::ios::binary) << bytes; }

  platform::ComPtr<IJovPlayerSetting> player_;
  std::shared_ptr<CBrowserSetting> setting_;
  // Pages receive this as a plain pointer. The fixture outlives the pages, which are local to the
  // test bodies.
  platform::ComPtr<GroupCaptionTable> columns_ = GroupCaptionTable::Create();
};

TEST_F(OptionPagesDisplayTest, TheAgePageShowsAndStoresThePlayersAgeFormat) {
  // The rows run opposite to the stored value: 0 shows "Current age", the second entry, while
  // choosing row 0 stores 1.
  ASSERT_EQ(player_->SetIsAgeAtRecordDate(0), S_OK);
  CPropClipProp page(setting_);
  page.show();
  SaveScreenshot(page);
  auto& box = ControlById<QComboBox>(page, 1305);
  ASSERT_EQ(box.count(), 2);
  EXPECT_EQ(box.itemText(0), "Age at time of record");
  EXPECT_EQ(box.currentText(), "Current age");

  box.setCurrentIndex(0);
  // Changing the box alone must not touch the player setting; only OnApply passes the choice on.
  EXPECT_EQ(player_->GetIsAgeAtRecordDate(), 0);
  page.OnApply();
  EXPECT_EQ(player_->GetIsAgeAtRecordDate(), 1);
}

TEST_F(OptionPagesDisplayTest, AnAgeFormatWithoutAnEntryShowsTheFirstEntry) {
  // The box has entries for 0 and 1 only, so 7 tests the fallback.
  ASSERT_EQ(player_->SetIsAgeAtRecordDate(7), S_OK);
  CPropClipProp page(setting_);
  page.show();
  EXPECT_EQ(ControlById<QComboBox>(page, 1305).currentText(), "Age at time of record");
}

TEST_F(OptionPagesDisplayTest, WithoutPlayerSettingsTheAgePageShowsCurrentAgeAndStoresNothing) {
  // This browser setting gets no player setting, unlike the one from SetUp.
  auto alone = std::make_shared<CBrowserSetting>(log_.Get(), product_.Get(), nullptr, SourceOf(OneMonitor()));
  CPropClipProp page(alone);
  page.show();
  EXPECT_EQ(ControlById<QComboBox>(page, 1305).currentText(), "Current age");
  page.OnApply();
  // The fixture's player setting is untouched and still holds its starting value of 1. Had the
  // displayed "Current age" reached it, it would now be 0.
  EXPECT_EQ(player_->GetIsAgeAtRecordDate(), 1);
}

TEST_F(OptionPagesDisplayTest, TheTooltipPageShowsAndStoresTheSwitch) {
  CPropTooltip page(setting_);
  page.show();
  SaveScreenshot(page);
  auto& check = ControlById<QCheckBox>(page, 1247);
  // The switch is on without the test storing anything, so clearing it is a real change for
  // OnApply to write.
  EXPECT_TRUE(check.isChecked());
  check.setChecked(false);
  page.OnApply();
  EXPECT_EQ(setting_->GetDisplayClipInfoTooltip(), 0);
}

TEST_F(OptionPagesDisplayTest, TheMaskPageListsTheThirtyNineColumnsWithTheirGroupCaptionsAndChecks) {
  // Two marked columns, one near the top and one in the last row, show that checks follow the
  // column id and not the row.
  setting_->SetMedicalInfoMask(18, 1);
  setting_->SetMedicalInfoMask(83, 1);
  auto page = MaskPage();
  page->show();
  SaveScreenshot(*page);
  auto& list = ControlById<QListWidget>(*page, 1300);
  EXPECT_EQ(ListedColumns(list), kMaskableColumns);
  EXPECT_EQ(list.item(10)->text(), "Group 27");
  for (int row = 0; row < list.count(); ++row) {
    const INT column = list.item(row)->data(Qt::UserRole).toInt();
    EXPECT_EQ(list.item(row)->checkState() == Qt::Checked, column == 18 || column == 83) << column;
  }
  // Masking as a whole is off here, yet the list above still shows the stored checks.
  EXPECT_FALSE(ControlById<QCheckBox>(*page, 1254).isChecked());
}

TEST_F(OptionPagesDisplayTest, TheMaskSwitchEnablesTheListAndItsButtons) {
  auto page = MaskPage();
  page->show();
  auto& list = ControlById<QListWidget>(*page, 1300);
  // Masking starts off, so the list and both buttons start disabled; one click on the switch must
  // enable all three.
  EXPECT_FALSE(list.isEnabled());
  EXPECT_FALSE(ControlById<QPushButton>(*page, 1302).isEnabled());
  EXPECT_FALSE(ControlById<QPushButton>(*page, 1301).isEnabled());
  QTest::mouseClick(&ControlById<QCheckBox>(*page, 1254), Qt::LeftButton);
  EXPECT_TRUE(list.isEnabled());
  EXPECT_TRUE(ControlById<QPushButton>(*page, 1302).isEnabled());
  EXPECT_TRUE(ControlById<QPushButton>(*page, 1301).isEnabled());
}

TEST_F(OptionPagesDisplayTest, UncheckAllAndOkStoresEveryColumnAsNotMasked) {
  // Every column starts masked, so each 0 read back at the end must have been written by the page.
  for (const INT column : kMaskableColumns) setting_->SetMedicalInfoMask(column, 1);
  setting_->SetUseMedicalInfoMask(1);
  auto page = MaskPage();
  page->show();
  QTest::mouseClick(&ControlById<QPushButton>(*page, 1301), Qt::LeftButton);
  page->OnApply();
  for (const INT column : kMaskableColumns) EXPECT_EQ(setting_->GetMedicalInfoMask(column), 0) << column;
  // Clearing every check does not switch masking itself off.
  EXPECT_EQ(setting_->GetUseMedicalInfoMask(), 1);
}

TEST_F(OptionPagesDisplayTest, CheckAllAndOkStoresEveryColumnAsMasked) {
  // The list's buttons are disabled while masking is off, and a disabled button ignores the click,
  // so the switch is stored first.
  setting_->SetUseMedicalInfoMask(1);
  auto page = MaskPage();
  page->show();
  QTest::mouseClick(&ControlById<QPushButton>(*page, 1302), Qt::LeftButton);
  page->OnApply();
  for (const INT column : kMaskableColumns) EXPECT_EQ(setting_->GetMedicalInfoMask(column), 1) << column;
}

TEST_F(OptionPagesDisplayTest, MaskingSwitchedOffKeepsAndStoresTheChecks) {
  setting_->SetUseMedicalInfoMask(1);
  setting_->SetMedicalInfoMask(16, 1);
  auto page = MaskPage();
  page->show();
  auto& list = ControlById<QListWidget>(*page, 1300);
  // Row 1 is column 18. It is checked while the list is still enabled, and the click that follows
  // switches masking off.
  list.item(1)->setCheckState(Qt::Checked);
  QTest::mouseClick(&ControlById<QCheckBox>(*page, 1254), Qt::LeftButton);
  EXPECT_FALSE(list.isEnabled());
  page->OnApply();
  EXPECT_EQ(setting_->GetUseMedicalInfoMask(), 0);
  // Disabling the list must not drop its checks: 16 was stored before, 18 was checked on the page,
  // and 19 was never touched.
  EXPECT_EQ(setting_->GetMedicalInfoMask(16), 1);
  EXPECT_EQ(setting_->GetMedicalInfoMask(18), 1);
  EXPECT_EQ(setting_->GetMedicalInfoMask(19), 0);
}

TEST_F(OptionPagesDisplayTest, AMissingLicenceFileGivesAnEmptyReadOnlyPage) {
  // Nothing has written License.txt in this test, so the page has to cope without the file.
  CPropLicense page(data_.Path());
  page.show();
  auto& text = ControlById<QPlainTextEdit>(page, 1070);
  EXPECT_TRUE(text.toPlainText().isEmpty());
  EXPECT_TRUE(text.isReadOnly());
}

TEST_F(OptionPagesDisplayTest, TheLicenceShowsItsUtf8TextAndFocusPutsTheCaretAtTheStart) {
  // The text holds characters of two, three and four UTF-8 bytes. The last one takes two QChars,
  // so a byte-by-byte conversion would not match.
  WriteLicense("Licence \xC3\xA9\xE2\x82\xAC \xF0\x9F\x98\x80\nMIT\n");
  CPropLicense page(data_.Path());
  page.resize(400, 300);
  page.show();
  SaveScreenshot(page);
  auto& text = ControlById<QPlainTextEdit>(page, 1070);
  EXPECT_EQ(text.toPlainText(), QString::fromUtf8("Licence \xC3\xA9\xE2\x82\xAC \xF0\x9F\x98\x80\nMIT\n"));

  // Leaves a selection behind, so the later checks prove that gaining focus cleared it and moved
  // the caret.
  text.selectAll();
  // Focus goes to another window first; setting it on a widget that already has it would send no
  // focus event.
  QWidget other;
  other.show();
  other.setFocus();
  // A widget only gains keyboard focus while its window is active, so the page is activated before
  // the text takes focus.
  QApplication::setActiveWindow(&page);
  text.setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  EXPECT_FALSE(text.textCursor().hasSelection());
  EXPECT_EQ(text.textCursor().position(), 0);
}

TEST_F(OptionPagesDisplayTest, TheLicenceEndsAtItsFirstZeroByte) {
  // The length is given because a string built from the literal alone would stop at the zero byte:
  // 6 + 1 + 5 = 12.
  WriteLicense(std::string("before\0after", 12));
  EXPECT_EQ(ReadLicenseText(data_.File("License.txt")), "before");
}

// A cap that falls inside a character leaves that character out rather
// than showing a broken one.
TEST_F(OptionPagesDisplayTest, TheLicenceIsCutBeforeACharacterTheLimitWouldSplit) {
  // The euro sign takes three bytes, so the file's characters end at bytes 2, 5 and 8. A limit of
  // 4 falls inside the first sign and gives "ab"; a limit of 6 falls inside the second and keeps
  // one sign.
  const std::string euro = "\xE2\x82\xAC";
  WriteLicense("ab" + euro + euro);
  const struct {
    size_t limit;
    const char* shown;
  } cases[] = {
      {2, "ab"}, {3, "ab"}, {4, "ab"}, {5, "ab\xE2\x82\xAC"}, {6, "ab\xE2\x82\xAC"}, {8, "ab\xE2\x82\xAC\xE2\x82\xAC"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    EXPECT_EQ(ReadLicenseText(data_.File("License.txt"), c.limit), QString::fromUtf8(c.shown));
  }
}

TEST_F(OptionPagesDisplayTest, TheLicenceIsReadUpToOneMebibyte) {
  // The filler stops one byte short of the limit, so the two-byte character after it has its first
  // byte inside the limit and its second outside. The whole character must go, which leaves
  // kLicenseTextLimit - 1 characters.
  std::string big(kLicenseTextLimit - 1, 'x');
  big += "\xC3\xA9tail";
  WriteLicense(big);
  const QString text = ReadLicenseText(data_.File("License.txt"));
  EXPECT_EQ(text.size(), static_cast<qsizetype>(kLicenseTextLimit - 1));
  // U+FFFD is what Qt puts in place of broken UTF-8, so finding it would mean half a character was
  // decoded.
  EXPECT_FALSE(text.contains(QChar(0xFFFD)));
}

}  // namespace
