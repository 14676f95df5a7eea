// The player's shortcut defaults with the product features that shape them,
// the shortcut file in the data folder, and the keys the frame's actions get.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QWidget>
#include <fstream>
#include <map>

#include "JovFilePlayer/frame/shortcuts/PlayerKBAccelerator.h"
#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "common/ui/KeyNames.h"
#include "platform/text/Path.h"
#include "platform/ui/Commands.h"
#include "support/FakeProduct.h"
#include "support/RecordingLogWriter.h"
#include "support/TemporaryFolder.h"

namespace {

using Level = RecordingLogWriter::Level;
using platform::ComPtr;

// FVIRTKEY says that the key is a virtual key code and not a character. The whole byte is
// compared, so an entry with Ctrl, Shift or Alt does not count as plain.
constexpr BYTE kPlain = FVIRTKEY | FNOINVERT;

// Defaults gives the bare table for the product's features, while Make gives the object that also
// takes in the shortcut file. A test sets the features, and writes the file if it needs one,
// before it calls either.
class PlayerKBAcceleratorTest : public ::testing::Test {
 protected:
  ComPtr<IJovKBAccelerator> Make() {
    ComPtr<IJovKBAccelerator> made;
    EXPECT_EQ(CreatePlayerKBAccelerator(made.ReleaseAndGetAddressOf(), product_.Get(), log_.Get()), S_OK);
    return made;
  }
  // The table is built anew from the current features at each call, so a change of playerFeatures
  // shows in the next list only.
  JOV_KB_ACCEL_SETTING_LIST Defaults() { return PlayerKBAcceleratorDefaults(*product_); }
  // The pointer belongs to the list, so the list has to be kept in a local for as long as the
  // record is used.
  static const _JOV_KB_ACCEL_SETTING* Find(const JOV_KB_ACCEL_SETTING_LIST& list, INT id) {
    for (const auto& record : list)
      if (record->id == id) return record.get();
    return nullptr;
  }
  // The command of the entry on the key without modifiers.
  static WORD CommandOnKey(const JOV_KB_ACCEL_SETTING_LIST& list, WORD key) {
    // The first match wins, and 0 stands for a key that no plain entry has.
    for (const auto& record : list)
      if (record->accel.key == key && record->accel.fVirt == kPlain) return record->accel.cmd;
    return 0;
  }

  TemporaryFolder folder_;
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(folder_.Path()));
};

TEST_F(PlayerKBAcceleratorTest, TheTableHoldsItsRowsInOrderWithTheAllChannelRowsOnlyWithFeature6) {
  // These rows are there with and without feature 6, and they form the unbroken start of the
  // table.
  const std::vector<INT> common = {1000, 1001, 1002, 1003, 1004, 1005, 1100, 1101, 1200, 1201, 1202,
                                   1203, 1204, 1205, 1206, 1207, 1300, 1301, 1302, 1303, 1304, 1305,
                                   1306, 1400, 1401, 1402, 1403, 1404, 1405, 1406, 1407, 1600};
  for (const bool feature6 : {false, true}) {
    product_->playerFeatures.clear();
    if (feature6) product_->playerFeatures.insert(kFeatureAllChannelsAndLayouts);
    std::vector<INT> expected = common;
    // The row goes between 1600 and 1602, so the feature inserts into the table and does not just
    // lengthen it.
    if (feature6) expected.push_back(1601);
    expected.insert(expected.end(), {1602, 1700, 1701});
    if (feature6) expected.insert(expected.end(), {1800, 1801, 1802, 1803});
    // The 15xx rows come last in spite of their lower ids; the table is not sorted by id.
    expected.insert(expected.end(), {2100, 1500, 1501, 1502, 1503, 1504});
    std::vector<INT> ids;
    for (const auto& record : Defaults()) ids.push_back(record->id);
    EXPECT_EQ(ids, expected) << "feature 6 " << feature6;
  }
}

TEST_F(PlayerKBAcceleratorTest, RowsCarryTheirKeysModifiersCategoriesAndCommandTexts) {
  // Rows 1601 and 1803 exist only with this feature and would otherwise not be found.
  product_->playerFeatures = {kFeatureAllChannelsAndLayouts};
  const JOV_KB_ACCEL_SETTING_LIST defaults = Defaults();
  // A command can have more than one row: 57643 is reached by Alt+Backspace here and by row 1003
  // as well. Row 2100 has empty texts because its command has no string.
  const struct {
    INT id;
    const wchar_t* shortcut;
    WORD command;
    INT category;
    const wchar_t* name;
    const wchar_t* description;
  } rows[] = {
      {1000, L"Ctrl+C", 57634, 2, L"Copy the selection and save it to the clipboard", L"Copy"},
      {1002, L"Ctrl+Y", 57644, 2, L"Cancel undo and redo the last action", L"red"},
      {1004, L"Alt+Backspace", 57643, 2, L"Undo the last action", L"undo"},
      {1101, L"Shift+Delete", 22943, 1, L"Delete all IN/OUT sections", L"Delete all IN/OUT sections"},
      {1206, L"Ctrl+Shift+Enter", 22884, 1, L"Repeat playback IN/OUT section", L"Repeat playback IN/OUT section"},
      {1401, L"PageUp", 319, 1, L"Jump to previous mark", L"Jump to previous mark"},
      {1601, L"Ctrl+Shift+T", 22915, 2, L"Save still images of all channels", L"Save still images of all channels"},
      {1701, L"Esc", 22857, 4, L"Close full screen", L"Close full screen"},
      {1803, L"Ctrl+4", 346, 4, L"Preview selected channels only", L"Preview selected channels only"},
      {2100, L"F5", 33067, 1, L"", L""},
      {1504, L"D", 22941, 2, L"Split IN/OUT sections", L"Split IN/OUT sections"},
  };
  for (const auto& row : rows) {
    const _JOV_KB_ACCEL_SETTING* record = Find(defaults, row.id);
    // This has to be fatal, since the lines below read through the pointer.
    ASSERT_NE(record, nullptr) << row.id;
    EXPECT_EQ(FormatShortcutText(record->accel), row.shortcut) << row.id;
    EXPECT_EQ(record->accel.cmd, row.command) << row.id;
    EXPECT_EQ(record->category, row.category) << row.id;
    EXPECT_EQ(record->commandName, row.name) << row.id;
    EXPECT_EQ(record->commandDescription, row.description) << row.id;
    // The key name is that of the key alone; the modifiers appear only in the formatted shortcut.
    EXPECT_EQ(record->keyName, GetKeyName(record->accel.key)) << row.id;
  }
}

TEST_F(PlayerKBAcceleratorTest, Feature33SwapsTheKeysOfSettingAndMovingTheInAndOutPoints) {
  // The keys go by position and the ids move: with the feature on, 1502 stands first and its
  // command 22782 is on I, while 321 of row 1500 goes to the open bracket.
  const struct {
    bool feature33;
    WORD onI, onO, onOpenBracket, onCloseBracket;
    std::vector<INT> order;
  } cases[] = {
      {false, 321, 322, 22782, 22783, {1500, 1501, 1502, 1503}},
      {true, 22782, 22783, 321, 322, {1502, 1503, 1500, 1501}},
  };
  for (const auto& c : cases) {
    product_->playerFeatures.clear();
    if (c.feature33) product_->playerFeatures.insert(kFeatureSwapInOutKeys);
    const JOV_KB_ACCEL_SETTING_LIST defaults = Defaults();
    EXPECT_EQ(CommandOnKey(defaults, 'I'), c.onI) << c.feature33;
    // The brackets have no letter code, so their virtual key codes are used, as on a US keyboard.
    EXPECT_EQ(CommandOnKey(defaults, 'O'), c.onO) << c.feature33;
    EXPECT_EQ(CommandOnKey(defaults, 0xDB), c.onOpenBracket) << c.feature33;
    EXPECT_EQ(CommandOnKey(defaults, 0xDD), c.onCloseBracket) << c.feature33;
    std::vector<INT> order;
    // The four entries before the last are taken, as 1504 stays at the end in both orders. With
    // feature 6 off the table has 41 entries, so i runs from 36 to 39.
    for (std::size_t i = defaults.size() - 5; i + 1 < defaults.size(); ++i) order.push_back(defaults[i]->id);
    EXPECT_EQ(order, c.order) << c.feature33;
    // The ids keep their commands: the file names entries by id.
    EXPECT_EQ(Find(defaults, 1500)->accel.cmd, 321);
    EXPECT_EQ(Find(defaults, 1503)->accel.cmd, 22783);
  }
}

TEST_F(PlayerKBAcceleratorTest, TheFileInTheDataFolderChangesEntriesAndItemsOfMissingRowsAreWarnedAbout) {
  // The file must be complete before Make, which reads it on creation; the temporary stream closes
  // at the end of this statement. Its items cover a row that the features leave out, a key of 0
  // that unassigns a row, and a row given new keys: 90 is Z, with Ctrl and Shift.
  std::ofstream(folder_.File("PlayerKBAccelerator.xml"))
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sov5client version=\"1.00\"><kbAccelerator><itemList>"
         "<item><ID>1601</ID><key>84</key></item>"
         "<item><ID>1000</ID><key>0</key><ctrl>1</ctrl></item>"
         "<item><ID>1003</ID><key>90</key><ctrl>1</ctrl><shift>1</shift></item>"
         "</itemList></kbAccelerator></sov5client>";
  auto keys = Make();
  EXPECT_EQ(log_->Count(Level::Warn, L"unknown KBAccelerator ID item found : 1601."), 1) << "feature 6 is off";
  // GetKeyText passes over an unassigned entry and takes the next one with the same command, here
  // Ctrl+Insert.
  EXPECT_EQ(keys->GetKeyText(57634), L"Ctrl+Insert") << "the first entry of Copy is unassigned";
  // Alt+Backspace in row 1004 has this command too, but the changed row 1003 comes first and is
  // the one shown.
  EXPECT_EQ(keys->GetKeyText(57643), L"Ctrl+Shift+Z");
  EXPECT_EQ(keys->GetKeyText(22838), L"Enter");
  EXPECT_EQ(keys->GetKeyText(33067), L"F5");
  // A command without an entry gives an empty text and no error.
  EXPECT_EQ(keys->GetKeyText(4242), L"");
  std::vector<ACCEL> all;
  // The first argument is a mask of categories, so all bits set lets every entry through.
  keys->GetAccelerators(0xFFFFFFFF, all);
  EXPECT_EQ(all.size(), Defaults().size()) << "the unassigned entry is still listed";
  std::vector<ACCEL> preview;
  keys->GetAccelerators(kKBCategoryPreview, preview);
  EXPECT_EQ(preview.size(), 2u);

  // The second object sees the changes only through the file that Save writes, so the unassigned
  // entry must be kept there too, or Copy would show Ctrl+C again.
  ASSERT_EQ(keys->Save(), S_OK);
  ComPtr<IJovKBAccelerator> again = Make();
  EXPECT_EQ(again->GetKeyText(57634), L"Ctrl+Insert");
  EXPECT_EQ(again->GetKeyText(57643), L"Ctrl+Shift+Z");
}

TEST_F(PlayerKBAcceleratorTest, EveryDefaultKeyHasAQtKeySequenceForTheFramesActions) {
  // Feature 6 gives the longest table, which makes it the hardest case for keys that must be
  // unique.
  product_->playerFeatures = {kFeatureAllChannelsAndLayouts, kFeatureSwapInOutKeys};
  std::map<QKeySequence, INT> seen;
  for (const auto& record : Defaults()) {
    const QKeySequence keys = AcceleratorKeySequence(record->accel);
    EXPECT_FALSE(keys.isEmpty()) << record->id;
    // emplace reports false when the sequence is taken already, and seen[keys] then names the row
    // that has it. Two actions with the same keys would be ambiguous for Qt, and neither would be
    // triggered.
    EXPECT_TRUE(seen.emplace(keys, record->id).second) << record->id << " shares its keys with " << seen[keys];
  }
}

// CommandActions needs a target, but the menu test looks only at texts, so this one handles no
// command.
class NoTarget final : public platform::ui::CommandTarget {
 public:
  bool OnCommand(UINT) override { return false; }
  bool OnUpdateCommand(UINT, platform::ui::CommandState&) override { return false; }
};

TEST_F(PlayerKBAcceleratorTest, MenusOfCommandActionsShowTheShortcutsOnce) {
  QWidget frame;
  NoTarget target;
  platform::ui::CommandActions actions(target, frame);
  QMenu edit;
  edit.addAction(actions.Add(57634, QStringLiteral("&Copy")));
  // The text already has a shortcut after the tab, which must be replaced by Ctrl+Z and not
  // followed by a second one.
  edit.addAction(actions.Add(57643, QStringLiteral("&Undo\tCtrl+Q")));
  edit.addSeparator();
  QMenu* view = edit.addMenu(QStringLiteral("&View"));
  // This action sits in a submenu, so the update has to go down into it to reach the action.
  view->addAction(actions.Add(22856, QStringLiteral("&Full screen")));
  view->addAction(actions.Add(4242, QStringLiteral("&Other")));
  auto keys = Make();
  EXPECT_EQ(keys->UpdateMenuText(&edit), S_OK);
  // The second call must change nothing; a version that only appended would leave
  // "&Copy\tCtrl+C\tCtrl+C".
  EXPECT_EQ(keys->UpdateMenuText(&edit), S_OK);
  EXPECT_EQ(actions.Find(57634)->text(), QStringLiteral("&Copy\tCtrl+C"));
  EXPECT_EQ(actions.Find(57643)->text(), QStringLiteral("&Undo\tCtrl+Z"));
  EXPECT_EQ(actions.Find(22856)->text(), QStringLiteral("&Full screen\tCtrl+F"));
  // No entry has this command, so its text is left as it was, without a tab.
  EXPECT_EQ(actions.Find(4242)->text(), QStringLiteral("&Other"));
}

TEST_F(PlayerKBAcceleratorTest, CommandTextsFollowTheLanguage) {
  SetPlayerLanguage(true);
  // The texts are fixed when the list is built, so this list stays Japanese after the language is
  // switched below.
  const JOV_KB_ACCEL_SETTING_LIST japanese = Defaults();
  SetPlayerLanguage(false);
  const JOV_KB_ACCEL_SETTING_LIST english = Defaults();
  // The language is shared by the whole process, so it is put back before the checks and later
  // tests do not inherit it.
  ResetPlayerLanguage();
  EXPECT_EQ(Find(japanese, 1000)->commandDescription, L"コピー");
  EXPECT_EQ(Find(english, 1000)->commandDescription, L"Copy");
  // Both lists were built with the same features, so the same index means the same row in each.
  for (std::size_t i = 0; i < english.size(); ++i) {
    if (english[i]->accel.cmd == 33067) continue;  // no string
    EXPECT_NE(japanese[i]->commandName, english[i]->commandName) << english[i]->id;
  }
}

}  // namespace
