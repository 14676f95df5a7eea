#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "JovFilePlayer/dialogs/shortcut/CDlgAssignShortCut.h"
#include "JovFilePlayer/options/pages/CPropShortCut.h"
#include "JovFilePlayer/options/pages/CShortCutListCtrl.h"
#include "OptionPagesFixture.h"
#include "common/ui/CKBAccelerator.h"
#include "platform/text/Path.h"
#include "support/RunProgram.h"
#include "support/Screenshot.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedModalRunner.h"

namespace {

using AcceleratorList = std::vector<platform::ComPtr<IJovKBAccelerator>>;

// The flags shared by the shortcuts here; FVIRTKEY makes the key field a virtual-key code instead
// of a character. Shift, Ctrl and Alt are added with FSHIFT, FCONTROL and FALT.
constexpr BYTE kPlain = FVIRTKEY | FNOINVERT;
// Category numbers for the player's commands; rows of the still viewer use kKBCategoryStillViewer
// instead. The page's category box filters by them: "Edit" leaves the kEdit rows.
constexpr INT kTimeline = 1;
constexpr INT kEdit = 2;
constexpr INT kPreview = 4;

// One default shortcut in short form. A key of 0 means the command has no key, and the list then
// shows "Unassigned".
struct Shortcut {
  INT id;
  BYTE modifiers;
  WORD key;
  INT category;
  const wchar_t* name;
};

class ShortcutPageTest : public OptionPagesFixture {
 protected:
  // The services get pointers to members of this fixture, so a box or dialog opened by a page
  // under test arrives at boxes_ or modal_ and does not wait for a user.
  ShortcutPageTest() {
    services_->messageBoxes = &boxes_;
    services_->modal = &modal_;
  }

  // The player's accelerator over these defaults and the still viewer's,
  // each over its file, loaded and saved once.
  void Make(const std::vector<Shortcut>& player, const std::vector<Shortcut>& still) {
    // The order is fixed: tests take index 0 as the player and index 1 as the still viewer.
    accelerators_ = {Accelerator(L"PlayerKBAccelerator.xml", player), Accelerator(L"StillKBAccelerator.xml", still)};
  }
  // Deletes the file first, so Load finds no keys left by an earlier Make in the same test and the
  // defaults stand. The closing Save gives the file checks something to read.
  platform::ComPtr<IJovKBAccelerator> Accelerator(const std::wstring& file, const std::vector<Shortcut>& rows) {
    std::filesystem::remove(folder_.Path() / platform::PathFromWide(file));
    JOV_KB_ACCEL_SETTING_LIST defaults;
    // The id doubles as the command number of the accelerator. The name is passed as two lines,
    // such as "Copy" and "About Copy", and the list's first column shows just the first of them.
    for (const Shortcut& row : rows)
      defaults.push_back(MakeDefaultKBAccelSetting(row.id, {row.modifiers, row.key, static_cast<WORD>(row.id)},
                                                   row.category, std::wstring(row.name) + L"\nAbout " + row.name));
    platform::ComPtr<IJovKBAccelerator> made;
    EXPECT_EQ(CreateKBAccelerator(made.ReleaseAndGetAddressOf(), product_.Get(), log_.Get(), file, defaults), S_OK);
    EXPECT_EQ(made->Load(), S_OK);
    EXPECT_EQ(made->Save(), S_OK);
    return made;
  }
  // Six commands with the cases the tests need: Paste has no key, Ctrl+S appears once in each
  // accelerator, Copy and Paste share the Edit category, and key 39 is shown as "Right".
  void MakeTypical() {
    Make({{1, kPlain | FCONTROL, 'C', kEdit, L"Copy"},
          {2, kPlain, ' ', kTimeline, L"Play"},
          {3, kPlain | FCONTROL, 'S', kPreview, L"Save frame"},
          {4, kPlain, 0, kEdit, L"Paste"}},
         {{5, kPlain | FCONTROL, 'S', kKBCategoryStillViewer, L"Save still"},
          {6, kPlain, 39, kKBCategoryStillViewer, L"Next still"}});
  }
  // Shows the page and lets pending events run, so the list is filled and laid out before a test
  // reads or clicks it.
  std::unique_ptr<CPropShortCut> ShownPage() {
    auto page = std::make_unique<CPropShortCut>(settings_.Get(), log_.Get(), accelerators_);
    page->resize(760, 420);
    page->show();
    QCoreApplication::processEvents();
    return page;
  }
  static CShortCutListCtrl& List(CPropShortCut& page) { return ControlOf<CShortCutListCtrl>(page, 1095); }
  // Reads the texts of one column from the table behind the list, in its current order and under
  // its current filter.
  static std::vector<std::wstring> Column(CPropShortCut& page, int column) {
    std::vector<std::wstring> texts;
    for (const auto& row : List(page).Table().Rows())
      texts.push_back(ShortCutTable::CellText(*row, static_cast<ShortCutTable::Column>(column)));
    return texts;
  }
  // The position in the table's rows serves as the row number of the list, which holds as long as
  // both are in the same order. A name that the current filter hides leaves the selection as it
  // was.
  static void SelectRow(CPropShortCut& page, const std::wstring& name) {
    const auto& rows = List(page).Table().Rows();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i]->commandName == name) List(page).selectRow(static_cast<int>(i));
  }
  static void ChooseCategory(CPropShortCut& page, const QString& text) {
    auto& box = ControlOf<QComboBox>(page, 1096);
    // The text must match an item: findText gives -1 otherwise, and that index would leave the box
    // without a choice.
    box.setCurrentIndex(box.findText(text));
    QCoreApplication::processEvents();
  }
  // Binary, so the comparison covers the exact bytes. A file that cannot be opened gives an empty
  // string.
  std::string FileBytes(const char* name) const {
    std::ifstream file(folder_.File(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
  // Wrapped in string(), the expression yields the text of the first matching node, or nothing if
  // no node matches. The newline that ends the program's output is cut off so that the result
  // compares directly.
  std::string XPath(const char* name, const std::string& expression) const {
    ProgramResult result =
        RunProgram({"xmllint", "--xpath", "string(" + expression + ")", folder_.File(name).string()});
    if (!result.output.empty() && result.output.back() == '\n') result.output.pop_back();
    return result.output;
  }
  // The log keeps growing during a test, so a caller that checks one step must skip the lines that
  // were there before.
  std::vector<std::wstring> InfoLines() const {
    std::vector<std::wstring> lines;
    for (const auto& line : log_->Lines())
      if (line.level == RecordingLogWriter::Level::Info && line.text.starts_with(L"Duplicate"))
        lines.push_back(line.text);
    return lines;
  }

  // Acts as the user in the next dialog. modal_ looks it up through this at the time a dialog
  // runs, so a test can replace it between dialogs; it must be set before a dialog opens, since
  // calling an empty std::function throws.
  std::function<void(QDialog&)> onDialog_;
  ScriptedMessageBoxes boxes_;
  ScriptedModalRunner modal_{std::chrono::seconds(10), [this](QDialog& dialog) { onDialog_(dialog); }};
  AcceleratorList accelerators_;
};

TEST_F(ShortcutPageTest, TheAssignDialogOpensOnTheRecordAndWritesItsChoice) {
  // Three rows: a known key left as it is, a key the list lacks, and a full change. Code 0xBA has
  // no item, so the dialog falls to the first one, "0", and OK writes the character code of '0'
  // over it. F24 is written as 135, which is F1's 112 plus 23.
  struct Case {
    BYTE modifiers;
    WORD key;
    QString shown;
    std::function<void(CDlgAssignShortCut&)> change;
    BYTE writtenModifiers;
    WORD writtenKey;
  };
  const Case cases[] = {
      {kPlain | FSHIFT | FCONTROL, 13, "Enter", [](CDlgAssignShortCut&) {}, kPlain | FSHIFT | FCONTROL, 13},
      {kPlain, 0xBA, "0", [](CDlgAssignShortCut&) {}, kPlain, '0'},
      {kPlain | FSHIFT | FCONTROL | FALT, 'K', "K",
       [](CDlgAssignShortCut& dialog) {
         for (int id : {CDlgAssignShortCut::kShiftId, CDlgAssignShortCut::kCtrlId, CDlgAssignShortCut::kAltId})
           ControlOf<QCheckBox>(dialog, static_cast<unsigned>(id)).setChecked(false);
         auto& keys = ControlOf<QComboBox>(dialog, CDlgAssignShortCut::kKeyListId);
         keys.setCurrentIndex(keys.findText("F24"));
       },
       kPlain, 135},
  };
  for (const Case& c : cases) {
    auto record = std::make_shared<_JOV_KB_ACCEL_SETTING>();
    // The command number 77 is a marker: the dialog may change modifiers and key, but the number
    // must come back untouched.
    record->accel = {c.modifiers, c.key, 77};
    record->commandName = L"Copy";
    record->category = kEdit;
    CDlgAssignShortCut dialog(nullptr, record);
    EXPECT_EQ(ControlOf<QLabel>(dialog, CDlgAssignShortCut::kCommandTextId).text(), "Copy");
    EXPECT_EQ(ControlOf<QComboBox>(dialog, CDlgAssignShortCut::kKeyListId).currentText(), c.shown);
    EXPECT_EQ(ControlOf<QCheckBox>(dialog, CDlgAssignShortCut::kShiftId).isChecked(), (c.modifiers & FSHIFT) != 0);
    EXPECT_EQ(ControlOf<QCheckBox>(dialog, CDlgAssignShortCut::kCtrlId).isChecked(), (c.modifiers & FCONTROL) != 0);
    EXPECT_EQ(ControlOf<QCheckBox>(dialog, CDlgAssignShortCut::kAltId).isChecked(), (c.modifiers & FALT) != 0);
    // Holding c by reference is fine because DoModal returns within the same pass of the loop.
    onDialog_ = [&c](QDialog& shown) {
      auto& assign = static_cast<CDlgAssignShortCut&>(shown);
      c.change(assign);
      // Return must not close the dialog, so it is still visible afterwards and the OK button has
      // to be clicked.
      QTest::keyClick(&shown, Qt::Key_Return);
      EXPECT_TRUE(shown.isVisible());
      ControlOf<QPushButton>(shown, IDOK).click();
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(record->accel.fVirt, c.writtenModifiers) << c.key;
    EXPECT_EQ(record->accel.key, c.writtenKey) << c.key;
    EXPECT_EQ(record->accel.cmd, 77);
    EXPECT_EQ(record->category, kEdit);
  }
}

TEST_F(ShortcutPageTest, TheKeyListHoldsDigitsLettersAndTheNamedKeysInOrder) {
  auto record = std::make_shared<_JOV_KB_ACCEL_SETTING>();
  CDlgAssignShortCut dialog(nullptr, record);
  auto& keys = ControlOf<QComboBox>(dialog, CDlgAssignShortCut::kKeyListId);
  // Ten digits and 26 letters make the first 36 items, and 61 named keys follow. The last index is
  // therefore 96.
  ASSERT_EQ(keys.count(), 36 + 61);
  // Pairs of index, text and key code, taken mostly at the ends of runs. F1 at 68 with code 112
  // puts F24 at 68 + 23 = 91 with code 135, so an item lost or added between them shows up.
  const std::vector<std::pair<int, std::pair<QString, int>>> samples{
      {0, {"0", 0x30}},   {10, {"A", 0x41}},   {36, {"Backspace", 8}}, {40, {"Escape", 27}}, {52, {"Help", 47}},
      {53, {"Num0", 96}}, {62, {"Num9", 105}}, {63, {"Num*", 106}},    {67, {"Num/", 111}},  {68, {"F1", 112}},
      {91, {"F24", 135}}, {92, {"[", 219}},    {93, {"\\", 220}},      {96, {"_", 223}}};
  for (const auto& [index, item] : samples) {
    EXPECT_EQ(keys.itemText(index), item.first) << index;
    EXPECT_EQ(keys.itemData(index).toInt(), item.second) << index;
  }
}

// Alt is ticked before Cancel, so a dialog that wrote its boxes straight into the record would be
// caught by the modifiers.
TEST_F(ShortcutPageTest, CancelLeavesTheRecordUnchanged) {
  auto record = std::make_shared<_JOV_KB_ACCEL_SETTING>();
  record->accel = {kPlain | FCONTROL, 'C', 5};
  CDlgAssignShortCut dialog(nullptr, record);
  onDialog_ = [](QDialog& shown) {
    ControlOf<QCheckBox>(shown, CDlgAssignShortCut::kAltId).setChecked(true);
    ControlOf<QPushButton>(shown, IDCANCEL).click();
  };
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(record->accel.fVirt, kPlain | FCONTROL);
  EXPECT_EQ(record->accel.key, 'C');
}

// The page starts on "All", with the commands of both accelerators merged and sorted by name.
TEST_F(ShortcutPageTest, TheCategoryFilterShowsAllCopiesByName) {
  MakeTypical();
  auto page = ShownPage();
  EXPECT_EQ(ControlOf<QComboBox>(*page, 1096).currentText(), "All");
  EXPECT_EQ(Column(*page, 0),
            (std::vector<std::wstring>{L"Copy", L"Next still", L"Paste", L"Play", L"Save frame", L"Save still"}));
  EXPECT_EQ(Column(*page, 1), (std::vector<std::wstring>{L"C", L"Right", L"Unassigned", L"Space", L"S", L"S"}));
  // Column 3 is the Ctrl flag, in the same name order: Copy, Save frame and Save still have it.
  EXPECT_EQ(Column(*page, 3), (std::vector<std::wstring>{L"ON", L"", L"", L"", L"ON", L"ON"}));
  // Nothing is selected yet, so there is no command to assign a key to.
  EXPECT_FALSE(ControlOf<QPushButton>(*page, 1097).isEnabled());
  ChooseCategory(*page, "Edit");
  EXPECT_EQ(Column(*page, 0), (std::vector<std::wstring>{L"Copy", L"Paste"}));
  ChooseCategory(*page, "Still image viewer");
  EXPECT_EQ(Column(*page, 0), (std::vector<std::wstring>{L"Next still", L"Save still"}));
  SelectRow(*page, L"Save still");
  EXPECT_TRUE(ControlOf<QPushButton>(*page, 1097).isEnabled());
  EXPECT_TRUE(ControlOf<QPushButton>(*page, 1098).isEnabled());
  ChooseCategory(*page, "All");
  // The selection follows the command, not the row number: "Save still" was second under its own
  // category and is the last of six here.
  EXPECT_EQ(List(*page).FirstSelected()->commandName, L"Save still");
}

TEST_F(ShortcutPageTest, HeaderClicksSortAscendingThenDescendingAndFlagsFirst) {
  MakeTypical();
  auto page = ShownPage();
  List(*page).SortByColumn(0);  // column 0 shows the up arrow: descending
  EXPECT_EQ(Column(*page, 0).front(), L"Save still");
  // The first click on a flag column puts the set flags on top; three of the six commands use
  // Ctrl, so the first three cells are "ON".
  List(*page).SortByColumn(3);
  const auto ctrl = Column(*page, 3);
  EXPECT_EQ(std::vector<std::wstring>(ctrl.begin(), ctrl.begin() + 3), (std::vector<std::wstring>(3, L"ON")));
  // A second click on the same column turns the order round, and the blank cells come first.
  List(*page).SortByColumn(3);
  EXPECT_EQ(Column(*page, 3).front(), L"");
}

// Equal shortcuts are reported as neighbours, so three commands on K give two pairs, One with Two
// and Two with Three, and not three. Commands without a key do not count: K beside an unassigned
// command gives no box at all, whereas K and Alt+K, two assigned keys that differ, give the box
// saying there are no duplicates.
TEST_F(ShortcutPageTest, CheckDuplicateGivesOneBoxAndOneLogLinePerNeighbouringPair) {
  struct Case {
    std::vector<Shortcut> player;
    std::vector<Shortcut> still;
    std::vector<std::wstring> pairs;
    size_t boxes;
  };
  const Case cases[] = {
      // Ctrl+S in the player and in the still viewer.
      {{{1, kPlain | FCONTROL, 'S', kEdit, L"Save frame"}, {2, kPlain, 'S', kEdit, L"Step"}},
       {{3, kPlain | FCONTROL, 'S', kKBCategoryStillViewer, L"Save still"}},
       {L"Duplicate shortcuts for \"Save frame\" and \"Save still\""},
       1},
      {{{1, kPlain, 'K', kEdit, L"One"}, {2, kPlain, 'K', kPreview, L"Two"}, {3, kPlain, 'K', kTimeline, L"Three"}},
       {},
       {L"Duplicate shortcuts for \"One\" and \"Two\"", L"Duplicate shortcuts for \"Two\" and \"Three\""},
       2},
      {{{1, kPlain, 'K', kEdit, L"One"}, {2, kPlain, 0, kEdit, L"Two"}}, {}, {}, 0},
      {{{1, kPlain, 0, kEdit, L"One"}}, {}, {}, 0},
      // Two assigned keys apart: the box that says so, and no pair.
      {{{1, kPlain, 'K', kEdit, L"One"}, {2, kPlain | FALT, 'K', kEdit, L"Two"}}, {}, {}, 1},
  };
  for (const Case& c : cases) {
    Make(c.player, c.still);
    // The log and the recorded boxes carry over from one case to the next, so both counts are
    // noted here and only what comes after them is checked.
    const size_t linesBefore = InfoLines().size();
    const size_t before = boxes_.Requests().size();
    auto page = ShownPage();
    // One answer per expected box, queued before the click, because the boxes open while the click
    // is being handled.
    for (size_t i = 0; i < c.boxes; ++i) boxes_.Answer(IDOK);
    ControlOf<QPushButton>(*page, 1099).click();
    // Stops the test on a wrong count; the loop below would otherwise index past the recorded
    // boxes.
    ASSERT_EQ(boxes_.Requests().size() - before, c.boxes) << c.player.size();
    const std::vector<std::wstring> lines = InfoLines();
    EXPECT_EQ(std::vector<std::wstring>(lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), lines.end()),
              c.pairs);
    for (size_t i = 0; i < c.boxes; ++i) {
      const auto& box = boxes_.Requests()[before + i];
      EXPECT_EQ(box.caption, L"Confirm");
      // When there are pairs, box i belongs to pair i and carries the same text as the log line.
      if (!c.pairs.empty()) {
        EXPECT_EQ(box.text, c.pairs[i]);
        EXPECT_EQ(box.style & MB_ICONMASK, MB_ICONWARNING);
      } else {
        EXPECT_EQ(box.text, L"There are no duplicate shortcuts");
        EXPECT_EQ(box.style & MB_ICONMASK, MB_ICONINFORMATION);
      }
    }
  }
}

// Covers both directions before one OK: "Save still" loses its key and "Paste", which had none,
// gets Ctrl+V.
TEST_F(ShortcutPageTest, UnassignThenOkStoresTheCommandWithoutAKeyInTheLiveObjectAndItsFile) {
  MakeTypical();
  auto page = ShownPage();
  SelectRow(*page, L"Save still");
  ControlOf<QPushButton>(*page, 1098).click();
  EXPECT_EQ(List(*page).FirstSelected()->keyName, L"Unassigned");
  // The list already shows "Unassigned", but the live accelerator keeps Ctrl+S until OnApply,
  // since the page works on copies.
  EXPECT_EQ(accelerators_[1]->GetKeyText(5), L"Ctrl+S");
  SelectRow(*page, L"Paste");
  onDialog_ = [](QDialog& shown) {
    auto& keys = ControlOf<QComboBox>(shown, CDlgAssignShortCut::kKeyListId);
    keys.setCurrentIndex(keys.findText("V"));
    ControlOf<QCheckBox>(shown, CDlgAssignShortCut::kCtrlId).setChecked(true);
    ControlOf<QPushButton>(shown, IDOK).click();
  };
  ControlOf<QPushButton>(*page, 1097).click();
  EXPECT_EQ(List(*page).FirstSelected()->keyName, L"V");

  EXPECT_EQ(page->OnApply(), TRUE);
  EXPECT_EQ(accelerators_[1]->GetKeyText(5), L"");
  EXPECT_EQ(XPath("StillKBAccelerator.xml", "//item[ID=5]/key"), "0");
  // Unassigning clears the modifier along with the key, so no lone Ctrl is left in the file.
  EXPECT_EQ(XPath("StillKBAccelerator.xml", "//item[ID=5]/ctrl"), "0");
  // The file holds the key as a decimal number, 86 for V.
  EXPECT_EQ(XPath("PlayerKBAccelerator.xml", "//item[ID=4]/key"), std::to_string('V'));
  EXPECT_EQ(XPath("PlayerKBAccelerator.xml", "//item[ID=4]/ctrl"), "1");
}

TEST_F(ShortcutPageTest, ADoubleClickOnARowRunsTheAssignDialogForIt) {
  MakeTypical();
  auto page = ShownPage();
  auto& list = List(*page);
  // The list opens sorted by name, so row 0 is "Copy". The row must be laid out by now for its
  // rectangle to be usable, which ShownPage sees to.
  const QRect cell = list.visualRect(list.model()->index(0, 0));  // "Copy"
  onDialog_ = [](QDialog& shown) {
    auto& keys = ControlOf<QComboBox>(shown, CDlgAssignShortCut::kKeyListId);
    keys.setCurrentIndex(keys.findText("Insert"));
    ControlOf<QPushButton>(shown, IDOK).click();
  };
  // Mouse events of an item view go to its viewport, and the cell's rectangle is in viewport
  // coordinates too.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, cell.center());
  // Lets events still pending after the double click run before the list is read.
  QCoreApplication::processEvents();
  EXPECT_EQ(Column(*page, 1).front(), L"Insert");
}

TEST_F(ShortcutPageTest, RestoreDefaultKeepsTheCategoryAndCancelKeepsBothFiles) {
  MakeTypical();
  {
    // Stored keys that differ from the defaults.
    JOV_KB_ACCEL_SETTING_LIST records;
    // The first record is command 1, "Copy"; the last check of this test reads it back as Ctrl+X.
    accelerators_[0]->GetSettings(records);
    records[0]->accel.key = 'X';
    // The record carries the key's name beside its code, so both are changed together.
    records[0]->keyName = L"X";
    accelerators_[0]->SetSettings(records);
    ASSERT_EQ(accelerators_[0]->Save(), S_OK);
  }
  // Read after the changed key was saved, so these bytes hold X and not the default C.
  const std::string player = FileBytes("PlayerKBAccelerator.xml");
  const std::string still = FileBytes("StillKBAccelerator.xml");
  {
    // The page lives in its own block and goes away without OnApply, as on Cancel, before the
    // files are compared.
    auto page = ShownPage();
    ChooseCategory(*page, "Edit");
    SelectRow(*page, L"Copy");
    EXPECT_EQ(Column(*page, 1).front(), L"X");
    // Unassigning first gives the restore a page edit to undo as well as the stored X: the cell
    // must end at the default C.
    ControlOf<QPushButton>(*page, 1098).click();
    ControlOf<QPushButton>(*page, 1055).click();
    QCoreApplication::processEvents();
    EXPECT_EQ(ControlOf<QComboBox>(*page, 1096).currentText(), "Edit");
    EXPECT_EQ(Column(*page, 0), (std::vector<std::wstring>{L"Copy", L"Paste"}));
    EXPECT_EQ(Column(*page, 1).front(), L"C");
    // Restoring drops the selection, while the category chosen above stays.
    EXPECT_EQ(List(*page).FirstSelected(), nullptr);
  }
  EXPECT_EQ(FileBytes("PlayerKBAccelerator.xml"), player);
  EXPECT_EQ(FileBytes("StillKBAccelerator.xml"), still);
  // The live accelerator is unchanged too, not just its file.
  EXPECT_EQ(accelerators_[0]->GetKeyText(1), L"Ctrl+X");
}

// Make is not called here, so accelerators_ is empty. The duplicate check must then open no box,
// for which no answer was queued.
TEST_F(ShortcutPageTest, WithoutAcceleratorsTheListStaysEmptyAndOkChangesNothing) {
  ASSERT_EQ(settings_->Save(), S_OK);
  const std::string before = SettingsBytes();
  auto page = ShownPage();
  EXPECT_EQ(List(*page).model()->rowCount(), 0);
  ControlOf<QPushButton>(*page, 1099).click();
  EXPECT_TRUE(boxes_.Requests().empty());
  EXPECT_EQ(page->OnApply(), TRUE);
  ASSERT_EQ(settings_->Save(), S_OK);
  EXPECT_EQ(SettingsBytes(), before);
}

TEST_F(ShortcutPageTest, Screenshots) {
  MakeTypical();
  for (const float scale : {1.0f, 1.5f}) {
    // Set before the page is built, so that the page is laid out at this scale.
    services_->dpiOverride = platform::ui::DpiScale{scale, scale};
    const std::string suffix = scale == 1.0f ? "100" : "150";
    auto page = ShownPage();
    // The width follows the scale: 300 at 1.0 and 450 at 1.5.
    EXPECT_EQ(List(*page).columnWidth(5), static_cast<int>(300 * scale));
    EXPECT_FALSE(SaveScreenshot(*page, "page." + suffix).empty());
    auto record = List(*page).Table().Rows().front();
    // The page is the dialog's parent, and a QWidget deletes its children. The dialog is declared
    // after the page, so it is destroyed first and is no longer a child when the page goes.
    CDlgAssignShortCut dialog(page.get(), record);
    dialog.show();
    EXPECT_FALSE(SaveScreenshot(dialog, "assign." + suffix).empty());
  }
}

}  // namespace
