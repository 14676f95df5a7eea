// The shortcut object over a default list: the shortcut file, the text map,
// the menus' texts and copies.

#include <gtest/gtest.h>

#include <QMenu>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/ui/CKBAccelerator.h"
#include "platform/text/Path.h"
#include "support/FakeProduct.h"
#include "support/RecordingLogWriter.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using Level = RecordingLogWriter::Level;
using platform::ComPtr;

// FVIRTKEY makes the key field a virtual-key code instead of a character. The tests compare fVirt
// as a whole, so an entry read from the file has to come back with both of these bits as well as
// its modifiers.
constexpr BYTE kPlain = FVIRTKEY | FNOINVERT;
constexpr BYTE kCtrl = kPlain | FCONTROL;

// Ids 1000 and 1001 share command 57634 in this order, which is what lets a test tell the first
// entry of a command from a later one. Positions count too: the save test edits list[0] (id 1000)
// and list[3] (id 1900) by index. Each call builds new records, so one fixture's list shares
// nothing with another's.
JOV_KB_ACCEL_SETTING_LIST Defaults() {
  const struct {
    INT id;
    WORD command;
    WORD key;
    BYTE modifiers;
  } rows[] = {{1000, 57634, 0x43, kCtrl}, {1001, 57634, 0x2D, kCtrl}, {1004, 57643, 0x08, kPlain | FALT},
              {1900, 3009, 0x25, kPlain}, {2000, 3011, 0x46, kCtrl},  {2001, 3012, 0x1B, kPlain}};
  JOV_KB_ACCEL_SETTING_LIST list;
  for (const auto& row : rows) {
    auto record = std::make_shared<_JOV_KB_ACCEL_SETTING>();
    record->id = row.id;
    // ACCEL is laid out as fVirt, key, cmd, the reverse of the row's command, key, modifiers, so
    // the fields are named in ACCEL's order here.
    record->accel = {row.modifiers, row.key, row.command};
    record->category = 256;
    list.push_back(record);
  }
  return list;
}

// Gives each test its own folder, log and default list. The tests put a Keys.xml in the folder, or
// leave it out, then call Make and Load and look at the entries, the texts and the logged
// warnings.
class KBAcceleratorTest : public ::testing::Test {
 protected:
  // Each call builds a separate object over the same folder and the same defaults_, so a second
  // one can read back what the first one saved. The check is an EXPECT because a fatal ASSERT
  // cannot be used in a function that returns a value.
  ComPtr<IJovKBAccelerator> Make() {
    ComPtr<IJovKBAccelerator> made;
    EXPECT_EQ(CreateKBAccelerator(made.ReleaseAndGetAddressOf(), product_.Get(), log_.Get(), L"Keys.xml", defaults_),
              S_OK);
    return made;
  }
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before a following Load opens the file.
  void WriteFile(const std::string& text) { std::ofstream(folder_.File("Keys.xml")) << text; }
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(folder_.File(name));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Numbers are written in decimal and the modifiers as 0 or 1: Item(1000, 0x56, 1) gives ID 1000,
  // key 86, ctrl 1, alt 0 and shift 0.
  static std::string Item(int id, int key, int ctrl = 0, int alt = 0, int shift = 0) {
    return "<item><ID>" + std::to_string(id) + "</ID><key>" + std::to_string(key) + "</key><ctrl>" +
           std::to_string(ctrl) + "</ctrl><alt>" + std::to_string(alt) + "</alt><shift>" + std::to_string(shift) +
           "</shift></item>";
  }
  void WriteItems(const std::string& items) {
    WriteFile("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sov5client version=\"1.00\"><kbAccelerator><itemList>" +
              items + "</itemList></kbAccelerator></sov5client>");
  }
  // Returns a copy of the first record with this id. An unknown id gives an all-zero ACCEL, which
  // can't be mistaken for a default entry because those have FVIRTKEY set.
  static ACCEL Entry(IJovKBAccelerator* keys, INT id) {
    JOV_KB_ACCEL_SETTING_LIST list;
    keys->GetSettings(list);
    for (const auto& record : list) {
      if (record->id == id) return record->accel;
    }
    return {0, 0, 0};
  }

  // Must stay declared before product_, whose initializer reads the folder's path; members are
  // initialized in declaration order.
  TemporaryFolder folder_;
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(folder_.Path()));
  JOV_KB_ACCEL_SETTING_LIST defaults_ = Defaults();
};

TEST_F(KBAcceleratorTest, WithoutAFileTheDefaultsHoldAndTheFirstEntryOfACommandNamesIt) {
  auto keys = Make();
  EXPECT_EQ(keys->Load(), S_OK);
  // Id 1001 binds Ctrl+Insert to the same command, but id 1000 comes first in the list and so
  // gives the text.
  EXPECT_EQ(keys->GetKeyText(57634), L"Ctrl+C");
  EXPECT_EQ(keys->GetKeyText(57643), L"Alt+Backspace");
  EXPECT_EQ(keys->GetKeyText(4242), L"");
  std::vector<ACCEL> entries;
  keys->GetAccelerators(0xFFFFFFFF, entries);
  EXPECT_EQ(entries.size(), 6u);
  // All six records have category 256, which shares no bit with 1, so nothing matches. The vector
  // still holds the six entries of the call before, so an empty result also shows that the call
  // clears what it is given.
  keys->GetAccelerators(1, entries);
  EXPECT_TRUE(entries.empty());
}

TEST_F(KBAcceleratorTest, TheFileChangesOnlyTheEntriesItNamesAndKnown) {
  // The item without an ID and the unknown 7777 stand between usable ones, so the checks on 1000
  // and 2001 show that a bad item is skipped and does not end the reading.
  WriteItems(Item(1900, 0x21) + "<item><key>5</key></item>" + Item(1000, 0x56, 1) + Item(7777, 0x41) +
             Item(2001, 0x51, 0, 1, 1));
  auto keys = Make();
  EXPECT_EQ(keys->Load(), S_OK);
  EXPECT_EQ(Entry(keys.Get(), 1900).key, 0x21);
  EXPECT_EQ(Entry(keys.Get(), 1000).key, 0x56);
  EXPECT_EQ(Entry(keys.Get(), 2001).fVirt, kPlain | FALT | FSHIFT);
  EXPECT_EQ(Entry(keys.Get(), 2001).cmd, 3012) << "the command stays the default's";
  EXPECT_EQ(Entry(keys.Get(), 2000).key, 0x46) << "not in the file";
  EXPECT_EQ(keys->GetKeyText(57634), L"Ctrl+V");
  EXPECT_EQ(log_->Count(Level::Warn, L"KBAccelerator ID is not set"), 1);
  EXPECT_EQ(log_->Count(Level::Warn, L"unknown KBAccelerator ID item found : 7777."), 1);
}

TEST_F(KBAcceleratorTest, AFileWithoutADeclarationIsReadByItsRootElement) {
  WriteFile("<sov5client><kbAccelerator><itemList>" + Item(1900, 0x21) + "</itemList></kbAccelerator></sov5client>");
  auto keys = Make();
  EXPECT_EQ(keys->Load(), S_OK);
  EXPECT_EQ(Entry(keys.Get(), 1900).key, 0x21);
  // No .bad copy means the file was accepted, not set aside and replaced by defaults.
  EXPECT_FALSE(std::filesystem::exists(folder_.File("Keys.xml.bad")));
}

TEST_F(KBAcceleratorTest, ARefusedFileKeepsTheDefaultsAndIsKeptAsBadBeforeASave) {
  // The first two texts are well-formed XML with the wrong root or no shortcut list; the last two,
  // one cut off and one not XML, fail in the parser. The counts of two and two at the end rest on
  // this split.
  const std::string cases[] = {
      "<?xml version=\"1.0\"?>\n<other><kbAccelerator><itemList>" + Item(1900, 0x21) +
          "</itemList></kbAccelerator></other>",
      "<?xml version=\"1.0\"?>\n<sov5client><setting/></sov5client>",
      "<?xml version=\"1.0\"?>\n<sov5client><kbAccelerator><itemList>" + Item(1900, 0x21),
      "\x01\x02 not xml",
  };
  for (const std::string& text : cases) {
    // Without this, a copy left by the round before could stand in for one that this round failed
    // to make.
    std::filesystem::remove(folder_.File("Keys.xml.bad"));
    WriteFile(text);
    auto keys = Make();
    EXPECT_EQ(keys->Load(), S_OK);
    EXPECT_EQ(Entry(keys.Get(), 1900).key, 0x25) << text;
    // Checked before Save and again after it, so the copy is known to come from Load and to
    // survive the writing of a new Keys.xml.
    EXPECT_EQ(ReadFile("Keys.xml.bad"), text) << "kept as it was";
    EXPECT_EQ(keys->Save(), S_OK);
    EXPECT_EQ(ReadFile("Keys.xml.bad"), text) << "the save wrote beside it";
  }
  // The two files that parse say why they were not used; the others' loader did.
  EXPECT_EQ(log_->Count(Level::Warn, L"holds no shortcut list"), 2);
  EXPECT_EQ(log_->Count(Level::Error, L"xml load failed"), 2);
  // The log is shared by all four rounds, so four means one copy per refused file and none added
  // by the saves.
  EXPECT_EQ(log_->Count(Level::Warn, L"kept as"), 4);
}

TEST_F(KBAcceleratorTest, AFileThatCannotBeReadIsNeverSavedOver) {
  // A folder where the file should be: there, but not readable as a file.
  std::filesystem::create_directory(folder_.File("Keys.xml"));
  auto keys = Make();
  // Load reports success even here, since the defaults are usable; the unreadable file shows up
  // only when Save refuses to replace it.
  EXPECT_EQ(keys->Load(), S_OK);
  EXPECT_EQ(Entry(keys.Get(), 1900).key, 0x25);
  EXPECT_EQ(keys->Save(), E_ACCESSDENIED);
  EXPECT_TRUE(std::filesystem::is_directory(folder_.File("Keys.xml")));
}

TEST_F(KBAcceleratorTest, KeysOutOfRangeAreWarnedAboutAndTheDefaultsKept) {
  // Four keys are refused: -1, 0xFF (one above the highest, 0xFE), 65536 + 0x41, which would turn
  // into a plausible 0x41 if cut to the 16-bit key field, and a number too large for 64 bits. The
  // keys of 1000 (0xFE) and 1001 (0) are the two ends of the range and are taken.
  WriteItems(Item(1900, -1) + Item(1004, 0xFF) + Item(2000, 65536 + 0x41) + Item(1000, 0xFE, 0, 1) + Item(1001, 0) +
             "<item><ID>2001</ID><key>99999999999999999999</key></item>");
  auto keys = Make();
  EXPECT_EQ(keys->Load(), S_OK);
  EXPECT_EQ(Entry(keys.Get(), 1900).key, 0x25);
  EXPECT_EQ(Entry(keys.Get(), 1004).key, 0x08);
  // The item asked for no Alt, yet Alt is still set: a refused key drops the whole item, modifiers
  // included, so that a default key is not paired with the file's modifiers.
  EXPECT_EQ(Entry(keys.Get(), 1004).fVirt, kPlain | FALT);
  EXPECT_EQ(Entry(keys.Get(), 2000).key, 0x46);
  EXPECT_EQ(Entry(keys.Get(), 2000).fVirt, kCtrl);
  EXPECT_EQ(Entry(keys.Get(), 2001).key, 0x1B);
  EXPECT_EQ(Entry(keys.Get(), 1000).key, 0xFE) << "the highest virtual key";
  EXPECT_EQ(Entry(keys.Get(), 1000).fVirt, kPlain | FALT);
  EXPECT_EQ(Entry(keys.Get(), 1001).key, 0) << "key 0 unassigns";
  EXPECT_EQ(log_->Count(Level::Warn, L"KBAccelerator key out of range"), 4);
  // Id 1000 is still the first entry of 57634. Its key has no name, so the text falls back to the
  // hexadecimal code.
  EXPECT_EQ(keys->GetKeyText(57634), L"Alt+0xFE");
}

TEST_F(KBAcceleratorTest, SavedShortcutsLoadBackWithTheirModifiers) {
  auto keys = Make();
  JOV_KB_ACCEL_SETTING_LIST list;
  keys->GetSettings(list);
  // Ctrl is swapped for Alt, not just added to, so the reload has to clear a default modifier as
  // well as set a new one.
  list[0]->accel = {kPlain | FALT, 0x08, 57634};
  list[3]->accel.key = 0;  // unassigned
  keys->SetSettings(list);
  EXPECT_EQ(keys->GetKeyText(57634), L"Alt+Backspace");
  ASSERT_EQ(keys->Save(), S_OK);
  // An outside parser checks that the file is well-formed, so the test doesn't rest only on the
  // object reading its own output.
  EXPECT_EQ(RunProgram({"xmllint", "--noout", folder_.File("Keys.xml").string()}).exitCode, 0);
  // This object starts from the defaults again, so the Alt and 0x08 found below can only have come
  // from the saved file.
  auto again = Make();
  ASSERT_EQ(again->Load(), S_OK);
  EXPECT_EQ(Entry(again.Get(), 1000).fVirt, kPlain | FALT);
  EXPECT_EQ(Entry(again.Get(), 1000).key, 0x08);
  EXPECT_EQ(again->GetKeyText(3009), L"") << "an unassigned entry has no text";
  std::vector<ACCEL> entries;
  again->GetAccelerators(0xFFFFFFFF, entries);
  EXPECT_EQ(entries.size(), 6u) << "unassigned entries are still listed";
}

TEST_F(KBAcceleratorTest, MenuItemsGetTheirShortcutOnceAndSubMenusToo) {
  auto keys = Make();
  QMenu menu;
  QAction* copy = menu.addAction(QStringLiteral("&Copy"));
  // The action's data holds the command number by which UpdateMenuText finds the shortcut; 4242
  // below has no entry, so that text stays as it is.
  copy->setData(57634u);
  menu.addSeparator();
  QAction* plain = menu.addAction(QStringLiteral("Other"));
  plain->setData(4242u);
  QMenu* sub = menu.addMenu(QStringLiteral("More"));
  QAction* full = sub->addAction(QStringLiteral("&Full screen"));
  full->setData(3011u);
  EXPECT_EQ(keys->UpdateMenuText(&menu), S_OK);
  // The second call must replace or keep the part after the tab; appending again would give
  // "&Copy\tCtrl+C\tCtrl+C".
  EXPECT_EQ(keys->UpdateMenuText(&menu), S_OK);
  EXPECT_EQ(copy->text(), QStringLiteral("&Copy\tCtrl+C"));
  EXPECT_EQ(plain->text(), QStringLiteral("Other"));
  EXPECT_EQ(full->text(), QStringLiteral("&Full screen\tCtrl+F"));
  EXPECT_EQ(keys->UpdateMenuText(nullptr), S_FALSE);
}

TEST_F(KBAcceleratorTest, ACloneIsIndependentAndResetRestoresTheDefaults) {
  auto keys = Make();
  ComPtr<IJovKBAccelerator> copy;
  ASSERT_EQ(keys->Clone(copy.ReleaseAndGetAddressOf()), S_OK);
  JOV_KB_ACCEL_SETTING_LIST list;
  copy->GetSettings(list);
  // There is no SetSettings after this edit, yet the copy's own entry changes: GetSettings hands
  // out the records themselves, not copies. Clone therefore has to duplicate each record, or keys
  // would change too.
  list[0]->accel.key = 0x58;
  EXPECT_EQ(Entry(keys.Get(), 1000).key, 0x43);
  EXPECT_EQ(Entry(copy.Get(), 1000).key, 0x58);
  copy->ResetToDefault();
  // The reset works only if the object edits its own records and leaves the default list alone,
  // which the next check confirms.
  EXPECT_EQ(Entry(copy.Get(), 1000).key, 0x43);
  EXPECT_EQ(defaults_[0]->accel.key, 0x43) << "the defaults are never changed";
}

}  // namespace

namespace {

TEST(KBAccelDefaultRecordTest, CommandTextsSplitAtTheirFirstLineBreak) {
  // A "\r\n" is removed whole, a text without a break serves as both name and description, and a
  // leading break leaves the name empty.
  const struct {
    const wchar_t* text;
    const wchar_t* name;
    const wchar_t* description;
  } cases[] = {
      {L"Copy the selection and save it to the clipboard\nCopy", L"Copy the selection and save it to the clipboard",
       L"Copy"},
      {L"Full screen\r\nFull screen (still image viewer)", L"Full screen", L"Full screen (still image viewer)"},
      {L"Play/pause", L"Play/pause", L"Play/pause"},
      {L"", L"", L""},
      {L"\nOnly a description", L"", L"Only a description"},
  };
  for (const auto& c : cases) {
    const auto record = MakeDefaultKBAccelSetting(1000, {kCtrl, 0x43, 57634}, 2, c.text);
    EXPECT_EQ(record->commandName, c.name) << c.name;
    EXPECT_EQ(record->commandDescription, c.description) << c.name;
    EXPECT_EQ(record->keyName, L"C");
    EXPECT_EQ(record->id, 1000);
    EXPECT_EQ(record->category, 2);
  }
}

}  // namespace
