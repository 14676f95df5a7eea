/*
 * Tests the preset page against a real preset store in the test's data folder. Adding, renaming
 * and deleting reach the store at once, while a new order waits for OnApply, so tests compare
 * Listed, the page's rows, with StoreOrder, the store's own. Message boxes and the preset dialog
 * are answered by scripts, which must be set before the click that opens them. Show builds the
 * page last, since it takes the presets and settings that are already there.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "IdleImporter.h"
#include "SettingsFixture.h"
#include "YolFileBrowser/catalog/CCatalogInfoManager.h"
#include "YolFileBrowser/optionpages/CPropCatalog.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "YolFileBrowser/store/CCatalogInfo.h"
#include "YolFileBrowser/store/CWatchFolderSetting.h"
#include "platform/com/ComObject.h"
#include "support/RunProgram.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedModalRunner.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::wstring Wide(const fs::path& path) { return platform::Utf8ToWide(path.string()); }

constexpr GUID kMovieImporter = platform::MakeGuid("0B0C6D52-4E7E-4B4B-9B8F-1D2E3F405162");

// Stands in for an importer that can be chosen. It reports the same name and GUID that AddPreset
// writes to the watch folder, which lets the page show "Movie files" for such a preset.
class MovieImporter final : public IdleImporter<> {
 public:
  HRESULT GetImporterDesc(IMPORTER_DESC* desc) noexcept override {
    *desc = IMPORTER_DESC{L"movie", kMovieImporter, 0, 0, L"Movie files", L""};
    return S_OK;
  }
};

class OptionPagesPresetTest : public SettingsFixture {
 protected:
  void SetUp() override {
    // The folder exists on disk before a preset or the dialog names it as the watch folder.
    fs::create_directories(records_);
    services_->messageBoxes = &boxes_;
    setting_ = std::make_shared<CBrowserSetting>(log_.Get(), product_.Get(), nullptr, SourceOf(OneMonitor()));
    setting_->Load();
    const CatalogInfoManagerArguments arguments{CLSID_YolLocalCatalogInfoManager, Wide(data_.Path()), L"Library",
                                                L"Favorites", Wide(data_.Path() / "thumbs")};
    // The store keeps its data under the test's own folder. If it cannot be created, the fatal
    // assertion stops the test before store_ is used.
    ASSERT_EQ(CreateCatalogInfoManager(store_.ReleaseAndGetAddressOf(), arguments, log_.Get()), S_OK);
  }

  // Builds a user preset watching the records folder and adds it to the store. Presets are kept in
  // the order they are added, which the order checks rely on.
  platform::ComPtr<IYolCatalogInfo> AddPreset(const wchar_t* name) {
    platform::ComPtr<IYolCatalogInfo> preset;
    // The third field is the day of the week, left at 0, and the day of the month comes after it.
    // All presets share this creation time, so it cannot tell them apart.
    const SYSTEMTIME created{2024, 5, 0, 1, 10, 0, 0, 0};
    EXPECT_EQ(CreateCatalogInfo(preset.ReleaseAndGetAddressOf(), name, kCatalogTypeUser, &created, store_.Get()), S_OK);
    platform::ComPtr<IYolWatchFolderSetting> folder;
    EXPECT_EQ(CreateWatchFolderSetting(folder.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(folder->SetFolderPath(Wide(records_).c_str()), S_OK);
    EXPECT_EQ(folder->SetImporterName(L"movie"), S_OK);
    EXPECT_EQ(folder->SetImporterGuid(&kMovieImporter), S_OK);
    EXPECT_EQ(preset->SetWatchFolderSetting(folder.Get()), S_OK);
    EXPECT_EQ(store_->AddCatalogInfo(preset.Get()), S_OK);
    return preset;
  }

  // Each call replaces the page with a new one built from what the store and the settings hold
  // now. Without an argument the page gets no current preset.
  void Show(IYolCatalogInfo* current = nullptr) {
    page_ = std::make_unique<CPropCatalog>(product_.Get(), setting_, log_.Get(),
                                           std::vector<IYolImporter*>{importer_.Get()}, store_.Get(), current);
    page_->show();
  }

  template <typename Control>
  Control& ControlOf(UINT id) {
    auto* control = page_->findChild<Control*>(QString::number(id));
    if (!control) throw std::runtime_error("no control " + std::to_string(id));
    return *control;
  }

  // Gives the names as the page shows them, in row order, including moves that have not been
  // applied.
  std::vector<std::wstring> Listed() {
    std::vector<std::wstring> names;
    auto& list = ControlOf<QListWidget>(1152);
    for (int row = 0; row < list.count(); ++row) names.push_back(list.item(row)->text().toStdWString());
    return names;
  }

  // Asks the store for each user preset by index, so the result does not depend on what the page
  // displays.
  std::vector<std::wstring> StoreOrder() {
    std::vector<std::wstring> names;
    for (ULONG index = 0; index < store_->GetUserCatalogInfoCount(); ++index) {
      platform::ComPtr<IYolCatalogInfo> preset;
      EXPECT_EQ(store_->GetUserCatalogInfo(index, preset.ReleaseAndGetAddressOf()), S_OK);
      names.emplace_back(preset->GetCatalogName());
    }
    return names;
  }

  // Scripts the preset dialog: the name and the records folder typed, then OK.
  void AnswerPresetDialog(const std::wstring& name) {
    // The name and folder are captured by value, because the script runs later, when the page
    // opens the dialog and this function has returned.
    runner_ = std::make_unique<ScriptedModalRunner>(30s, [name, folder = Wide(records_)](QDialog& dialog) {
      dialog.findChild<QLineEdit*>(QStringLiteral("1146"))->setText(QString::fromStdWString(name));
      dialog.findChild<QLineEdit*>(QStringLiteral("1102"))->setText(QString::fromStdWString(folder));
      dialog.accept();
    });
    // Must follow each new runner: the assignment above destroys the previous one, and the service
    // would otherwise keep pointing to it.
    services_->modal = runner_.get();
  }

  // Built from data_, which belongs to the base class and so already exists when this member is
  // initialised.
  fs::path records_ = data_.Path() / "records";
  ScopedServices services_;
  ScriptedMessageBoxes boxes_;
  std::unique_ptr<ScriptedModalRunner> runner_;
  std::shared_ptr<CBrowserSetting> setting_;
  platform::ComPtr<IYolCatalogInfoManager> store_;
  platform::ComPtr<MovieImporter> importer_{new MovieImporter};
  // The last member, so the page goes first and the store, importer and services it was given
  // outlive it.
  std::unique_ptr<CPropCatalog> page_;
};

TEST_F(OptionPagesPresetTest, AStoreWithoutPresetsLeavesOnlyAddEnabled) {
  Show();
  SaveScreenshot(*page_);

  EXPECT_EQ(page_->Title(), "Preset settings::Preset");
  EXPECT_EQ(ControlOf<QListWidget>(1152).count(), 0);
  // Editing, deleting and moving need a selected preset, and an empty list has none.
  for (const UINT id : {1154u, 1035u, 1147u, 1153u}) EXPECT_FALSE(ControlOf<QWidget>(id).isEnabled()) << id;
  EXPECT_TRUE(ControlOf<QPushButton>(1037).isEnabled());
  EXPECT_TRUE(ControlOf<QLabel>(1143).text().isEmpty());
  EXPECT_EQ(ControlOf<QComboBox>(1027).currentText(), "Sort");
}

// "Alpha" begins "Alphabet", yet only the whole name may select a preset.
TEST_F(OptionPagesPresetTest, TheCurrentPresetIsSelectedByItsWholeName) {
  // The longer name is added first, so a match on the beginning of the name would stop at the
  // wrong row.
  AddPreset(L"Alphabet");
  const auto alpha = AddPreset(L"Alpha");
  Show(alpha.Get());
  SaveScreenshot(*page_);

  EXPECT_EQ(ControlOf<QListWidget>(1152).currentItem()->text(), "Alpha");
  EXPECT_EQ(ControlOf<QLabel>(1143).text().toStdWString(), Wide(records_));
  EXPECT_EQ(ControlOf<QLabel>(1144).text(), "Include in search");
  EXPECT_EQ(ControlOf<QLabel>(1145).text(), "Movie files");
  // "Alpha" is the last of two rows, so it can move up but not down.
  EXPECT_FALSE(ControlOf<QPushButton>(1153).isEnabled());
  EXPECT_TRUE(ControlOf<QPushButton>(1147).isEnabled());
}

TEST_F(OptionPagesPresetTest, TheOrderReachesTheStoreOnlyOnOk) {
  AddPreset(L"One");
  AddPreset(L"Two");
  AddPreset(L"Three");
  Show();
  // Row 2 is "Three". The first click gives One, Three, Two and the second Three, One, Two.
  ControlOf<QListWidget>(1152).setCurrentRow(2);
  ControlOf<QPushButton>(1147).click();
  ControlOf<QPushButton>(1147).click();
  EXPECT_EQ(Listed(), (std::vector<std::wstring>{L"Three", L"One", L"Two"}));
  // Two moves on the page have not changed the store yet.
  EXPECT_EQ(StoreOrder(), (std::vector<std::wstring>{L"One", L"Two", L"Three"}));

  page_->OnApply();

  EXPECT_EQ(StoreOrder(), (std::vector<std::wstring>{L"Three", L"One", L"Two"}));
  // Reads the database file with a separate program, which proves that the new order was written
  // to disk and not just held by the store object.
  const ProgramResult rows =
      RunProgram({"sqlite3", (data_.Path() / "Catalog" / "Catalog.sqlite3").string(),
                  "SELECT CatalogName FROM t_catalog WHERE CatalogType = 2 ORDER BY OrderIndex;"});
  EXPECT_EQ(rows.output, "Three\nOne\nTwo\n");
}

TEST_F(OptionPagesPresetTest, AnIntervalWithoutAnEntryShowsAndStoresFive) {
  setting_->SetIsEnableDirectoryWatch(1);
  // The interval box has no entry for 7, so the page falls back to 5 minutes.
  setting_->SetDirectoryWatchPeriod(7);
  Show();
  EXPECT_EQ(ControlOf<QComboBox>(1220).currentText(), "5 min");
  ControlOf<QCheckBox>(1231).click();
  EXPECT_FALSE(ControlOf<QComboBox>(1220).isEnabled());

  page_->OnApply();

  // The fallback is stored even though the box was disabled when OnApply ran.
  EXPECT_EQ(setting_->GetDirectoryWatchPeriod(), 5);
  EXPECT_EQ(setting_->GetIsEnableDirectoryWatch(), 0);
}

TEST_F(OptionPagesPresetTest, DeleteActsAtOnceAfterYesAndNoKeepsThePreset) {
  AddPreset(L"One");
  AddPreset(L"Two");
  Show();
  ControlOf<QListWidget>(1152).setCurrentRow(1);
  // The first answer declines and must leave both presets. The second delete asks again, so it
  // needs its own answer.
  boxes_.Answer(IDNO);
  ControlOf<QPushButton>(1035).click();
  EXPECT_EQ(StoreOrder().size(), 2u);
  boxes_.Answer(IDYES);
  ControlOf<QPushButton>(1035).click();

  EXPECT_EQ(StoreOrder(), (std::vector<std::wstring>{L"One"}));
  EXPECT_EQ(Listed(), (std::vector<std::wstring>{L"One"}));
  // The last row was deleted, so the selection moves to the row that remains.
  EXPECT_EQ(ControlOf<QListWidget>(1152).currentRow(), 0);
  ASSERT_EQ(boxes_.Requests().size(), 2u);
  EXPECT_EQ(boxes_.Requests()[1].text, L"This will delete preset \"Two\". Are you sure?");
}

// The sheet's Cancel applies no page, so what the store took stays.
TEST_F(OptionPagesPresetTest, AddActsAtOnceAndCancelDoesNotUndoIt) {
  Show();
  AnswerPresetDialog(L"Knee");
  ControlOf<QPushButton>(1037).click();

  ASSERT_EQ(StoreOrder(), (std::vector<std::wstring>{L"Knee"}));
  EXPECT_EQ(Listed(), (std::vector<std::wstring>{L"Knee"}));
  EXPECT_EQ(ControlOf<QListWidget>(1152).currentRow(), 0);
  EXPECT_TRUE(ControlOf<QPushButton>(1035).isEnabled());
  // Destroying the page without calling OnApply is what Cancel amounts to here.
  page_.reset();
  EXPECT_EQ(StoreOrder(), (std::vector<std::wstring>{L"Knee"}));
}

TEST_F(OptionPagesPresetTest, RenamingTheRememberedPresetUpdatesTheRememberedName) {
  AddPreset(L"Knee");
  AddPreset(L"Hip");
  setting_->SetLastCatalog(CLSID_YolLocalCatalogInfoManager, L"Knee");
  Show();
  // Row 0 is the remembered preset and row 1 is not. The first rename must carry the remembered
  // name along to "Knee joint"; the second must not replace it with "Hip joint".
  for (const auto& [row, newName] : {std::pair{0, L"Knee joint"}, std::pair{1, L"Hip joint"}}) {
    ControlOf<QListWidget>(1152).setCurrentRow(row);
    AnswerPresetDialog(newName);
    ControlOf<QPushButton>(1154).click();
  }

  EXPECT_EQ(StoreOrder(), (std::vector<std::wstring>{L"Knee joint", L"Hip joint"}));
  LPCWSTR last = nullptr;
  setting_->GetLastCatalog(nullptr, &last);
  EXPECT_STREQ(last, L"Knee joint");
}

// The page shows what the store keeps when the store refuses an add, a
// rename or a delete; the remembered preset keeps its name.
TEST_F(OptionPagesPresetTest, AnEditTheStoreRefusesLeavesThePageAsTheStoreKeepsIt) {
  // Each case pairs the SQL statement to be refused with the button that causes it and the row
  // selected first. The expected list is the same in all three, because nothing may change.
  const struct {
    const char* refused;
    UINT button;
    int row;
    std::vector<std::wstring> kept;
  } cases[] = {
      {"INSERT", 1037, 0, {L"Knee", L"Hip"}},
      {"UPDATE", 1154, 0, {L"Knee", L"Hip"}},
      {"DELETE", 1035, 1, {L"Knee", L"Hip"}},
  };
  AddPreset(L"Knee");
  AddPreset(L"Hip");
  const std::string presets = (data_.Path() / "Catalog" / "Catalog.sqlite3").string();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refused);
    setting_->SetLastCatalog(CLSID_YolLocalCatalogInfoManager, L"Knee");
    // The trigger makes SQLite abort the statement, so the store meets a real database failure.
    // Dropping the previous trigger first leaves one kind of statement refused per case. The
    // presets are added before the loop, while inserts still work.
    const ProgramResult refused =
        RunProgram({"sqlite3", presets,
                    std::string("DROP TRIGGER IF EXISTS refusing; CREATE TRIGGER refusing BEFORE ") + c.refused +
                        " ON t_catalog BEGIN SELECT RAISE(ABORT, 'refused'); END;"});
    ASSERT_EQ(refused.exitCode, 0) << refused.errors;
    Show();
    ControlOf<QListWidget>(1152).setCurrentRow(c.row);
    // The dialog and the delete question are both scripted, since which of them opens depends on
    // the button under test.
    AnswerPresetDialog(L"Knee joint");
    boxes_.Answer(IDYES);
    ControlOf<QPushButton>(c.button).click();

    EXPECT_EQ(StoreOrder(), c.kept);
    EXPECT_EQ(Listed(), c.kept);
    LPCWSTR last = nullptr;
    setting_->GetLastCatalog(nullptr, &last);
    EXPECT_STREQ(last, L"Knee");
  }
}

TEST_F(OptionPagesPresetTest, SortingReordersTheListOnlyAfterYes) {
  AddPreset(L"beta");
  AddPreset(L"Alpha");
  AddPreset(L"gamma");
  Show();
  auto& sort = ControlOf<QComboBox>(1027);
  boxes_.Answer(IDNO);
  sort.setCurrentIndex(0);
  // Qt sends activated only when a user picks an entry, so setCurrentIndex alone would not start
  // the sort and the test emits the signal itself.
  emit sort.activated(0);
  EXPECT_EQ(Listed(), (std::vector<std::wstring>{L"beta", L"Alpha", L"gamma"}));

  boxes_.Answer(IDYES);
  sort.setCurrentIndex(1);
  emit sort.activated(1);

  EXPECT_EQ(Listed(), (std::vector<std::wstring>{L"gamma", L"beta", L"Alpha"}));
  EXPECT_EQ(sort.currentText(), "Sort");
  // Four orders and the "Sort" caption, which is selected again once the sort is done.
  EXPECT_EQ(sort.count(), 5);
  // "beta" was in row 0 and is now in row 1, so the current item is checked by name and not by
  // row.
  EXPECT_EQ(ControlOf<QListWidget>(1152).currentItem()->text(), "beta");
  // Sorting, like moving, changes only the page until OnApply.
  EXPECT_EQ(StoreOrder(), (std::vector<std::wstring>{L"beta", L"Alpha", L"gamma"}));
  EXPECT_EQ(boxes_.Requests()[1].text, L"Sort presets by Name (descending order). Do you want to continue?");
}

TEST_F(OptionPagesPresetTest, TheOpenSortListOffersOnlyTheOrders) {
  AddPreset(L"beta");
  AddPreset(L"Alpha");
  Show();
  auto& sort = ControlOf<QComboBox>(1027);

  sort.showPopup();
  // Opening the list takes the "Sort" caption out, which leaves the four orders.
  EXPECT_EQ(sort.count(), 4);
  EXPECT_EQ(sort.findText("Sort"), -1);
  sort.hidePopup();
  // The caption returns through the event loop after the list closes, so the events must run
  // before the count is five again.
  QCoreApplication::processEvents();
  EXPECT_EQ(sort.count(), 5);
  EXPECT_EQ(sort.currentText(), "Sort");

  sort.showPopup();
  sort.hidePopup();
  boxes_.Answer(IDYES);
  // No events run between closing the list and this choice, so the caption is still out and index
  // 0 is the first order.
  sort.setCurrentIndex(0);
  emit sort.activated(0);
  QCoreApplication::processEvents();
  EXPECT_EQ(sort.count(), 5);
  EXPECT_EQ(sort.currentText(), "Sort");
  EXPECT_EQ(Listed(), (std::vector<std::wstring>{L"Alpha", L"beta"}));

  sort.showPopup();
  sort.hidePopup();
  boxes_.Answer(IDNO);
  sort.setCurrentIndex(1);
  emit sort.activated(1);
  QCoreApplication::processEvents();
  // After No the rows stay as they were, while the box shows the order that was picked and not the
  // caption.
  EXPECT_EQ(sort.currentText(), "Name (descending order)");
  EXPECT_EQ(Listed(), (std::vector<std::wstring>{L"Alpha", L"beta"}));
}

}  // namespace
