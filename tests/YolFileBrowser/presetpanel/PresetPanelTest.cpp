// The preset panel on the offscreen platform with fake stores and fake
// volumes: what the trees list and in which order, which selections reach
// the content window, the removable-drive wizard, tips, context menus, the
// accordion with two and three sections, and the queries and drops it
// passes on.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QToolTip>
#include <QTreeWidget>

#include "FinderFixture.h"
#include "PresetPanelDoubles.h"
#include "YolFileBrowser/finder/CFinderFrameView.h"
#include "YolFileBrowser/finder/FinderMessages.h"
#include "YolFileBrowser/presetpanel/CCatalogPanelView.h"
#include "YolFileBrowser/presetpanel/CDlgRemovableImport.h"
#include "YolFileBrowser/presetpanel/CatalogPanelLayout.h"
#include "YolFileBrowser/presetpanel/PresetContextMenu.h"
#include "YolFileBrowser/presetpanel/PresetPanelMessages.h"
#include "YolFileBrowser/store/CWatchFolderSetting.h"
#include "YolFileBrowser/viewrules/CColumnTable.h"
#include "common/files/RemovableDrives.h"
#include "platform/text/Path.h"
#include "platform/ui/MessageBridge.h"
#include "support/MessageRecorder.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedModalRunner.h"

namespace {

// The one importer in the fixture's list. The tests compare a drive's folder setting with this id
// to see whether the wizard's choice was stored.
constexpr GUID kMovieImporter = platform::MakeGuid("5A1B8C11-0000-4000-8000-000000000001");
// The class id of the plug-in's store. UpdateCatalogTree finds a store by such an id, so it has to
// differ from those of the local and the network store.
constexpr GUID kPluginStoreClass = platform::MakeGuid("5A1B8C11-0000-4000-8000-0000000000AA");

// The content window: records what it is told, and reads the name of every
// preset it is handed when the message arrives, as the real one does.
class FakeContentWindow final : public QWidget, public platform::ui::MessageTarget {
 public:
  std::vector<std::wstring> selected;
  std::vector<UINT> commands;
  // The replies to the two queries that the panel passes on. A test sets them to tell an answer of
  // this window from the 0 the panel gives without one.
  LRESULT clipDragging = 0;
  LRESULT folderDrop = 1;

  HWND Handle() { return platform::ui::HandleOf(this); }
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM) override {
    switch (message) {
      case WM_CATALOG_SELECT_CHANGED:
        // The message carries a bare pointer. Reading the name here, and not when the message was
        // sent, makes a preset that was released too early show up in the tests.
        selected.push_back(reinterpret_cast<IYolCatalogInfo*>(wParam)->GetCatalogName());
        return 0;
      case WM_COMMAND:
        // The command id is in the low 16 bits of wParam, so the rest is masked off before
        // comparing.
        commands.push_back(static_cast<UINT>(wParam & 0xFFFF));
        return 0;
      case WM_QUERY_CLIP_DRAGGING:
        return clipDragging;
      case WM_QUERY_FOLDER_DROP:
        return folderDrop;
      default:
        return 0;
    }
  }
};

// The fixture holds all that the panel works on: stores, volumes, bindings, importers and a
// content window. A test changes these first, then makes the panel with MakePanel and fills its
// trees with UpdateCatalogTree. Told() finally delivers the waiting messages and shows which
// presets reached the content window.
class PresetPanelTest : public FinderFixture {
 protected:
  PresetPanelTest() {
    EXPECT_EQ(CreateColumnTable(log_.Get(), product_.Get(), columns_.ReleaseAndGetAddressOf()), S_OK);
    // The two stores share the folder name "Shared", so a test can prove that the class id and not
    // just the name picks the preset. "Clinic A" is the one folder here with a real path, which
    // the tip tests need for their free space line.
    local_->AddFolder(L"Clinic A", platform::WideFromPath(data_.Path()));
    local_->AddFolder(L"Clinic B");
    local_->AddFolder(L"Shared");
    local_->AddSmart(L"Smart A", local_->folders[0].Get());
    network_->AddFolder(L"Shared");
    network_->AddSmart(L"Net smart", network_->folders[0].Get());
    // The stick is mounted from the start but appears in no tree until a test names its mount
    // point in SetRemovableDrives.
    volumes_->AddStick("/media/user/STICK", "/dev/sdb", "1111-AAAA", "SanDisk Cruzer", "1-2");
    // No test may leave a window waiting for a person.
    services_->modal = &refuseDialogs_;
    services_->messageBoxes = &boxes_;
  }

  // The trees are still empty on return, so a test can change the stores or set drives before its
  // first UpdateCatalogTree. The flag turns on the third section and the plug-in's stores
  // together.
  std::unique_ptr<CCatalogPanelView> MakePanel(bool withPlugin) {
    CatalogPanelParts parts;
    parts.product = platform::ComPtr<IYolProductBrowserSetting>(product_.Get());
    parts.settings = settings_;
    parts.columnTable = columns_;
    parts.localStore = ComPtr<IYolCatalogInfoManager>(local_.Get());
    parts.networkStore = ComPtr<IYolCatalogInfoManager>(network_.Get());
    // Passed as a pointer to the fixture's list, not as a copy. The three-section test fills that
    // list before it makes its panel.
    parts.pluginStores = &pluginStores_;
    parts.importers = importers_;
    parts.withPlugin = withPlugin;
    parts.pluginName = L"Partner";
    parts.pluginProvidesStores = withPlugin;
    parts.volumes = volumes_;
    parts.volumeBindings = bindings_;
    parts.log = ComPtr<IJovLogWriter>(log_.Get());
    auto panel = std::make_unique<CCatalogPanelView>(std::move(parts));
    panel->SetContentWindow(content_.Handle());
    // Gives the accordion a definite height to share out before the panel is shown.
    panel->resize(260, 640);
    return panel;
  }

  // Walks the top level alone. Folder presets sit below their store's root and have to be checked
  // as its children.
  static std::vector<std::wstring> TopLevelTexts(QTreeWidget* tree) {
    std::vector<std::wstring> texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) texts.push_back(tree->topLevelItem(i)->text(0).toStdWString());
    return texts;
  }
  static QTreeWidgetItem* Find(QTreeWidget* tree, const QString& text) {
    // Searches all levels for the exact text. A tree can hold a name twice, as with "Favorites",
    // so the tests call this with names that occur once.
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
  }
  static std::vector<std::wstring> ConditionLines(CCatalogPanelView& panel) {
    std::vector<std::wstring> lines;
    for (int i = 0; i < panel.ConditionList()->count(); ++i)
      lines.push_back(panel.ConditionList()->item(i)->text().toStdWString());
    return lines;
  }
  // The finder's texts in sorted order, or the one line "None".
  static std::vector<std::wstring> ExpectedConditionLines(CCatalogPanelView& panel) {
    // Builds the expected lines from the finder itself, so the tests do not depend on its wording.
    // Conditions that are not set give empty texts, which are dropped before sorting.
    std::vector<std::wstring> lines = panel.Finder()->BaseView()->ConditionTexts();
    std::erase(lines, std::wstring());
    std::sort(lines.begin(), lines.end());
    if (lines.empty()) lines.push_back(L"None");
    return lines;
  }
  std::vector<std::wstring> Told() {
    // The panel posts its selection messages, so they arrive only when events are processed.
    // Taking the list with std::exchange empties it, and the next call reports just what came
    // after this one. Tests also call it without using the result, to discard the messages of
    // their setup.
    QCoreApplication::processEvents();
    return std::exchange(content_.selected, {});
  }

  // What the local store names the stick's preset: device name, port in brackets, mount point in
  // parentheses.
  const std::wstring stick_ = L"SanDisk Cruzer [1-2] (/media/user/STICK)";
  ComPtr<IYolColumnTable> columns_;
  ComPtr<FakeStore> local_ = FakeStore::Create(CLSID_YolLocalCatalogInfoManager, L"Library");
  ComPtr<FakeStore> network_ = FakeStore::Create(CLSID_YolNetworkCatalogInfoManager, L"Network library");
  PresetStoreList pluginStores_;
  ImporterList importers_{FakeImporter::Create(L"MovieImporter", L"Movie files", kMovieImporter)};
  std::shared_ptr<FakeVolumes> volumes_ = std::make_shared<FakeVolumes>();
  std::shared_ptr<MemoryVolumeBindings> bindings_ = std::make_shared<MemoryVolumeBindings>();
  FakeContentWindow content_;
  ScopedServices services_;
  // The default answer to a dialog is to cancel it. A test that expects the wizard puts its own
  // runner into services_->modal.
  ScriptedModalRunner refuseDialogs_{std::chrono::seconds(10), [](QDialog& dialog) { dialog.reject(); }};
  ScriptedMessageBoxes boxes_;
};

// Within a store the order is root, favourites, drives, smart presets. Root and favourites are
// both top-level entries, while the folder presets are children of the root.
TEST_F(PresetPanelTest, TreeListsEachStoreInItsOrderWithDrivesOnlyInTheLocalPart) {
  auto panel = MakePanel(false);
  panel->SetRemovableDrives({L"/media/user/STICK"});
  panel->UpdateCatalogTree(nullptr, nullptr);
  EXPECT_EQ(TopLevelTexts(panel->PresetTree()),
            (std::vector<std::wstring>{L"Library", L"Favorites", stick_, L"Smart A", L"Network library", L"Favorites",
                                       L"Net smart"}));
  QTreeWidgetItem* library = panel->PresetTree()->topLevelItem(0);
  ASSERT_EQ(library->childCount(), 3);
  EXPECT_EQ(library->child(0)->text(0), QStringLiteral("Clinic A"));
  EXPECT_EQ(library->child(2)->text(0), QStringLiteral("Shared"));
  EXPECT_TRUE(library->isExpanded());
  // Index 4 is the network store's root, after four entries of the local part. Its one child is
  // that store's "Shared".
  EXPECT_EQ(panel->PresetTree()->topLevelItem(4)->childCount(), 1);
  // Building the tree is what creates the stick's preset, and the preset goes into the local
  // store.
  EXPECT_EQ(local_->added, std::vector<std::wstring>{stick_});
  // Nothing was named: the first entry is selected and the content window told.
  EXPECT_EQ(Told(), std::vector<std::wstring>{L"Library"});
  panel->show();
  SaveScreenshot(*panel);
}

TEST_F(PresetPanelTest, IncompleteFolderListStopsAndLeavesTheRootCollapsed) {
  // Index 1 is "Clinic B", so the list breaks off after "Clinic A". "Shared" is not tried again,
  // and the one warning in the log shows that reading stopped at the first failure.
  local_->failFolderAt = 1;
  auto panel = MakePanel(false);
  panel->UpdateCatalogTree(nullptr, nullptr);
  QTreeWidgetItem* library = panel->PresetTree()->topLevelItem(0);
  EXPECT_EQ(library->childCount(), 1);
  EXPECT_FALSE(library->isExpanded());
  // The failure is confined to the folder list: the store's favourites still follow.
  EXPECT_EQ(TopLevelTexts(panel->PresetTree())[1], L"Favorites");
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Warn, L"pCatalogInfo is null. return"), 1);
}

TEST_F(PresetPanelTest, RebuildTellsOnlyOfThePresetItSelects) {
  auto panel = MakePanel(false);
  // The name is matched without regard to case: "clinic b" selects "Clinic B", and the message
  // carries the stored spelling.
  panel->UpdateCatalogTree(&CLSID_YolLocalCatalogInfoManager, L"clinic b");
  EXPECT_EQ(Told(), std::vector<std::wstring>{L"Clinic B"});
  EXPECT_STREQ(panel->CurrentPreset()->GetCatalogName(), L"Clinic B");
  // A rebuild without names keeps the current preset; clearing the tree
  // tells nothing.
  panel->UpdateCatalogTree(nullptr, nullptr);
  EXPECT_EQ(Told(), std::vector<std::wstring>{L"Clinic B"});
  panel->UpdateCatalogTree(&CLSID_YolNetworkCatalogInfoManager, L"Shared");
  EXPECT_EQ(Told(), std::vector<std::wstring>{L"Shared"});
  // Both stores have a "Shared", so the name alone proves nothing. The preset's own store shows
  // that the class id was respected.
  ComPtr<IYolCatalogInfoManager> store;
  ASSERT_EQ(panel->CurrentPreset()->GetCatalogInfoManager(store.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(store.Get(), static_cast<IYolCatalogInfoManager*>(network_.Get()));
  // A class id of no store selects the first entry.
  const GUID nobody = platform::MakeGuid("5A1B8C11-0000-4000-8000-0000000000BB");
  // The local store does have a "Clinic A", but a name counts only within the store that the class
  // id names, so the selection falls back to the first entry.
  panel->UpdateCatalogTree(&nobody, L"Clinic A");
  EXPECT_EQ(Told(), std::vector<std::wstring>{L"Library"});
}

TEST_F(PresetPanelTest, PresetHandedOnStaysAliveUntilTheContentWindowTookIt) {
  auto panel = MakePanel(false);
  panel->UpdateCatalogTree(&CLSID_YolLocalCatalogInfoManager, L"Clinic B");
  // The preset leaves its store and the next rebuild selects another one,
  // all before the content window has read its message.
  local_->folders.erase(local_->folders.begin() + 1);
  panel->UpdateCatalogTree(&CLSID_YolLocalCatalogInfoManager, L"Clinic A");
  // Both messages are still waiting at this point and this one call delivers them. "Clinic B" is
  // no longer in the store or selected in the panel, so the message itself has to keep it alive.
  EXPECT_EQ(Told(), (std::vector<std::wstring>{L"Clinic B", L"Clinic A"}));
}

TEST_F(PresetPanelTest, DisabledPresetIsRefusedAndThePreviousOneSelectedAgain) {
  local_->folders[1]->SetEnabled(0);
  auto panel = MakePanel(false);
  panel->UpdateCatalogTree(&CLSID_YolLocalCatalogInfoManager, L"Clinic A");
  // Discards the message of the first selection, so that the last check sees what the refused
  // click caused.
  Told();
  // Selecting the item in code takes the same path as a click: the panel sees the change, finds
  // the preset disabled and puts the selection back while this call runs.
  panel->PresetTree()->setCurrentItem(Find(panel->PresetTree(), QStringLiteral("Clinic B")));
  EXPECT_EQ(panel->PresetTree()->currentItem()->text(0), QStringLiteral("Clinic A"));
  EXPECT_STREQ(panel->CurrentPreset()->GetCatalogName(), L"Clinic A");
  // Going back counts as a selection too, so the content window hears of "Clinic A" a second time
  // and never of "Clinic B".
  EXPECT_EQ(Told(), std::vector<std::wstring>{L"Clinic A"});
}

// A drive preset without an importer cannot be shown yet, so selecting it opens the wizard first.
// Cancel leaves the store as it was. OK stores the importer and then selects the drive.
TEST_F(PresetPanelTest, WizardCancelReturnsToThePreviousPresetAndOkShowsTheDrive) {
  auto panel = MakePanel(false);
  panel->SetRemovableDrives({L"/media/user/STICK"});
  panel->UpdateCatalogTree(&CLSID_YolLocalCatalogInfoManager, L"Clinic A");
  Told();

  // The runner stands in for the user. It handles the dialog while setCurrentItem is still
  // running, so the outcome can be checked on the next line.
  ScriptedModalRunner cancel(std::chrono::seconds(10), [](QDialog& dialog) { dialog.reject(); });
  services_->modal = &cancel;
  panel->PresetTree()->setCurrentItem(Find(panel->PresetTree(), QString::fromStdWString(stick_)));
  EXPECT_EQ(panel->PresetTree()->currentItem()->text(0), QStringLiteral("Clinic A"));
  EXPECT_EQ(Told(), std::vector<std::wstring>{L"Clinic A"});
  EXPECT_TRUE(local_->updated.empty());

  ScriptedModalRunner choose(std::chrono::seconds(10), [](QDialog& dialog) {
    // The cast holds because the wizard is the dialog that this selection opens. Row 0 is "Movie
    // files", the only importer in the fixture's list.
    auto& wizard = static_cast<CDlgRemovableImport&>(dialog);
    wizard.ImporterListBox()->setCurrentRow(0);
    wizard.accept();
  });
  services_->modal = &choose;
  panel->PresetTree()->setCurrentItem(Find(panel->PresetTree(), QString::fromStdWString(stick_)));
  EXPECT_EQ(Told(), std::vector<std::wstring>{stick_});
  // The importer's name is added to the tree's text alone. The preset keeps its name, which is why
  // the content window and the store still report the bare label.
  EXPECT_EQ(panel->PresetTree()->currentItem()->text(0), QString::fromStdWString(stick_ + L" - Movie files"));
  EXPECT_EQ(local_->updated, std::vector<std::wstring>{stick_});
  ComPtr<IYolWatchFolderSetting> folder;
  ASSERT_EQ(panel->CurrentPreset()->GetWatchFolderSetting(folder.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(*folder->GetImporterGuid(), kMovieImporter);
}

TEST_F(PresetPanelTest, SmartPresetOverADriveIsSelectedOnlyWhileTheDriveIsPresent) {
  auto panel = MakePanel(false);
  panel->SetRemovableDrives({L"/media/user/STICK"});
  // This first build makes the stick's preset in the local store. Without it the lookup by name
  // below would find nothing.
  panel->UpdateCatalogTree(nullptr, nullptr);
  ComPtr<IYolCatalogInfo> drive;
  ASSERT_EQ(local_->GetCatalogInfo(stick_.c_str(), drive.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IYolWatchFolderSetting> folder;
  ASSERT_EQ(drive->GetWatchFolderSetting(folder.ReleaseAndGetAddressOf()), S_OK);
  // Gives the drive its importer directly, so the test does not have to go through the wizard
  // first.
  ASSERT_EQ(folder->SetImporterGuid(&kMovieImporter), S_OK);
  local_->AddSmart(L"Stick smart", drive.Get());
  // Unplugs the stick. Its preset stays in the store and the smart preset that rests on it stays
  // in the tree, but naming that smart preset no longer selects it.
  panel->SetRemovableDrives({});
  panel->UpdateCatalogTree(&CLSID_YolLocalCatalogInfoManager, L"Stick smart");
  EXPECT_NE(Find(panel->PresetTree(), QStringLiteral("Stick smart")), nullptr) << "listed without its drive";
  // Discards what the rebuild told, so that the last check sees the selection made after the stick
  // came back.
  Told();
  EXPECT_STRNE(panel->CurrentPreset()->GetCatalogName(), L"Stick smart");
  panel->SetRemovableDrives({L"/media/user/STICK"});
  panel->UpdateCatalogTree(&CLSID_YolLocalCatalogInfoManager, L"Stick smart");
  EXPECT_EQ(Told(), std::vector<std::wstring>{L"Stick smart"});
}

// A tip is built once for an entry and then kept, because asking for free space goes to the disk.
// The counter shows when the query is really made: once for two tips of the same entry, and again
// after a rebuild. The root has no tip and adds nothing to the count.
TEST_F(PresetPanelTest, TipsComeFromTheCacheUntilARebuild) {
  auto panel = MakePanel(false);
  int asked = 0;
  panel->SetFreeSpaceQuery([&asked](const std::wstring&) -> std::optional<std::uint64_t> {
    ++asked;
    // 2048 bytes are exactly 2 KB, the text expected below.
    return 2048;
  });
  panel->UpdateCatalogTree(nullptr, nullptr);
  QTreeWidgetItem* clinic = Find(panel->PresetTree(), QStringLiteral("Clinic A"));
  const std::optional<std::wstring> tip = panel->TipFor(panel->PresetTree(), clinic);
  ASSERT_TRUE(tip);
  EXPECT_NE(tip->find(L"Free space :  2 KB"), std::wstring::npos);
  EXPECT_EQ(panel->TipFor(panel->PresetTree(), clinic), tip);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(panel->TipFor(panel->PresetTree(), panel->PresetTree()->topLevelItem(0)));
  panel->UpdateCatalogTree(nullptr, nullptr);
  // The item is looked up again because the rebuild clears the tree, and the earlier pointer must
  // not be used after that.
  panel->TipFor(panel->PresetTree(), Find(panel->PresetTree(), QStringLiteral("Clinic A")));
  EXPECT_EQ(asked, 2);
}

TEST_F(PresetPanelTest, HoveringAPresetShowsItsTip) {
  auto panel = MakePanel(false);
  panel->SetFreeSpaceQuery([](const std::wstring&) { return std::optional<std::uint64_t>(5 * 1048576ULL); });
  panel->UpdateCatalogTree(nullptr, nullptr);
  panel->show();
  // The tree needs its final geometry before the rectangle of an item means anything.
  QCoreApplication::processEvents();
  QTreeWidget* tree = panel->PresetTree();
  const QPoint inside = tree->visualItemRect(Find(tree, QStringLiteral("Clinic A"))).center();
  // Item rectangles are in the viewport's coordinates, so the event is sent to the viewport and
  // not to the tree. The global position is what a tooltip is placed by.
  QHelpEvent hover(QEvent::ToolTip, inside, tree->viewport()->mapToGlobal(inside));
  QCoreApplication::sendEvent(tree->viewport(), &hover);
  EXPECT_TRUE(QToolTip::text().startsWith(QStringLiteral("Preset :  Clinic A\n")));
  EXPECT_TRUE(QToolTip::text().endsWith(QStringLiteral("Free space :  5 MB")));
  // The tooltip belongs to the application and not to this panel, so it is taken down before the
  // next test.
  QToolTip::hideText();
}

// The same command can have two receivers. From a folder's menu it goes to the content window,
// from a drive's menu to the panel, which passes the add command on to the main window. The two
// recorders tell the ways apart.
TEST_F(PresetPanelTest, ContextMenuCommandsGoToTheContentWindowOrForDrivesToThePanel) {
  auto panel = MakePanel(false);
  std::vector<RecordedMessage> frameLog;
  MessageRecorder frame(frameLog);
  panel->SetMainWindow(frame.Handle());
  panel->SetRemovableDrives({L"/media/user/STICK"});
  panel->UpdateCatalogTree(nullptr, nullptr);
  Told();

  QMenu* menu = panel->OpenContextMenu(panel->PresetTree(), Find(panel->PresetTree(), QStringLiteral("Clinic A")),
                                       QPoint(10, 10));
  ASSERT_NE(menu, nullptr);
  EXPECT_STREQ(panel->CurrentPreset()->GetCatalogName(), L"Clinic A") << "the item under the cursor is selected";
  // Each action has its command number as its object name, so it can be found without relying on
  // its text or place.
  auto* edit = menu->findChild<QAction*>(QString::number(kCommandEditPreset));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(menu->findChild<QAction*>(QString::number(kCommandEditRemovablePreset)), nullptr);
  EXPECT_TRUE(menu->findChild<QAction*>(QString::number(kCommandOpenSearchFolder))->isEnabled());
  edit->trigger();
  // Triggering the action posts the command, so events have to run before the content window has
  // it.
  QCoreApplication::processEvents();
  EXPECT_EQ(content_.commands, std::vector<UINT>{kCommandEditPreset});

  menu = panel->OpenContextMenu(panel->PresetTree(), Find(panel->PresetTree(), QString::fromStdWString(stick_)),
                                QPoint(10, 10));
  ASSERT_NE(menu, nullptr);
  // The drive's menu must not offer the ordinary edit command, since editing a drive preset has a
  // command of its own.
  EXPECT_EQ(menu->findChild<QAction*>(QString::number(kCommandEditPreset)), nullptr);
  menu->findChild<QAction*>(QString::number(kCommandAddPreset))->trigger();
  QCoreApplication::processEvents();
  // One message in all also shows that the edit command from the first menu never reached the main
  // window.
  ASSERT_EQ(frameLog.size(), 1U);
  EXPECT_EQ(frameLog[0].wParam & 0xFFFF, kCommandAddPreset);
  // Still the single command from the folder's menu: the drive's command did not go to the content
  // window as well.
  EXPECT_EQ(content_.commands.size(), 1U);
}

TEST_F(PresetPanelTest, FinderButtonsReachTheWindowsThePanelWasGiven) {
  auto panel = MakePanel(false);
  std::vector<RecordedMessage> frameLog;
  std::vector<RecordedMessage> contentLog;
  MessageRecorder frame(frameLog);
  MessageRecorder content(contentLog);
  panel->SetMainWindow(frame.Handle());
  // Replaces the window that MakePanel set. The buttons have to reach the new one, so the panel
  // may not go on using the handle it was first given.
  panel->SetContentWindow(content.Handle());
  CFinderButton* buttons = panel->Finder()->ButtonBar();
  // Delivers what is waiting, then empties the log and returns the message numbers, so each case
  // sees its own messages and not those of the button before it.
  const auto messages = [](std::vector<RecordedMessage>& log) {
    QCoreApplication::processEvents();
    std::vector<UINT> numbers;
    for (const RecordedMessage& message : std::exchange(log, {})) numbers.push_back(message.message);
    return numbers;
  };

  struct Case {
    QPushButton& button;
    std::vector<UINT> toFrame;
    std::vector<UINT> toContent;
  };
  // Search and Clear both make the content window refresh its list and tell the main window to
  // clear its keyword. Save sends the content window a request to register the condition and
  // leaves the main window alone.
  const Case cases[] = {
      {buttons->SearchButton(), {kClearKeywordMessage}, {WM_CLIP_LIST_REFRESH}},
      {buttons->ClearButton(), {kClearKeywordMessage}, {WM_CLIP_LIST_REFRESH}},
      {buttons->SaveButton(), {}, {WM_FINDER_CONDITION_REGISTER}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button.text().toStdString());
    c.button.click();
    EXPECT_EQ(messages(frameLog), c.toFrame);
    EXPECT_EQ(messages(contentLog), c.toContent);
  }
}

// The name is too long for a panel of 200 pixels and mixes several scripts, so its width is
// measured with the tree's own font. If the column were held to the width of the view, the row
// would be narrower than the text and there would be nothing to scroll.
TEST_F(PresetPanelTest, ALongPresetNameScrollsRatherThanBeingCut) {
  const std::wstring name = L"Orthopädie – Kniegelenk links, zweite Serie 山田";
  local_->AddFolder(name);
  auto panel = MakePanel(false);
  panel->resize(200, 640);
  panel->show();
  panel->UpdateCatalogTree(nullptr, nullptr);
  QCoreApplication::processEvents();
  QTreeWidget* tree = panel->PresetTree();
  QTreeWidgetItem* item = Find(tree, QString::fromStdWString(name));
  ASSERT_NE(item, nullptr);
  tree->scrollToItem(item);
  QCoreApplication::processEvents();
  const QRect shown = tree->visualItemRect(item);
  const int needed = tree->fontMetrics().horizontalAdvance(item->text(0));
  EXPECT_GE(shown.width(), needed) << "the whole name has room in its row";
  EXPECT_GT(tree->horizontalScrollBar()->maximum(), 0) << "the tree scrolls to it";
  SaveScreenshot(*panel);
}

// The neighbour is the entry to fall back to when a preset goes away. "Clinic B" has "Clinic A"
// before it. "Clinic A" is the first child, so its root is taken. "Smart A" is a top-level entry,
// and "Favorites" stands before it. "Library" has neither a sibling before it nor a parent, so the
// answer is empty, as for an unknown name.
TEST_F(PresetPanelTest, NeighbourIsThePreviousSiblingElseTheParent) {
  auto panel = MakePanel(false);
  panel->UpdateCatalogTree(nullptr, nullptr);
  EXPECT_EQ(panel->GetNeighbourPresetName(L"clinic b"), L"Clinic A");
  EXPECT_EQ(panel->GetNeighbourPresetName(L"Clinic A"), L"Library");
  EXPECT_EQ(panel->GetNeighbourPresetName(L"Smart A"), L"Favorites");
  EXPECT_EQ(panel->GetNeighbourPresetName(L"Library"), L"");
  EXPECT_EQ(panel->GetNeighbourPresetName(L"No such preset"), L"");
}

TEST_F(PresetPanelTest, TwoSectionsAccordionPlacesTheSearchArea) {
  auto panel = MakePanel(false);
  panel->show();
  QCoreApplication::processEvents();
  EXPECT_FALSE(panel->PluginHeader()->isVisible());
  EXPECT_TRUE(panel->ConditionList()->isVisible());
  // While the search is collapsed, its area shows a summary of the finder's conditions in place of
  // the finder itself.
  EXPECT_EQ(ConditionLines(*panel), ExpectedConditionLines(*panel));

  panel->SearchHeader()->click();
  EXPECT_TRUE(panel->SearchExpanded());
  EXPECT_TRUE(panel->Finder()->isVisible());
  EXPECT_FALSE(panel->ConditionList()->isVisible());
  // The expected places come from the layout rules, fed with the panel's real height and header
  // height. The test thus checks that the widgets are moved to where the rules say. With a height
  // of 640 and a header of 24, for example, the tree would be 80 high at 36 and the finder 484
  // high at 148.
  const CatalogPanelPlaces places =
      LayoutCatalogPanel({false, false, true, panel->height(), panel->PresetHeader()->height(), 1.0f});
  EXPECT_EQ(panel->PresetTree()->geometry().top(), places.treeTop);
  EXPECT_EQ(panel->PresetTree()->height(), places.treeHeight);
  EXPECT_EQ(panel->Finder()->geometry().top(), places.searchAreaTop);
  EXPECT_EQ(panel->Finder()->height(), places.searchAreaHeight);
  SaveScreenshot(*panel);
  // A second click on the same header collapses the search again, and the summary takes the
  // finder's place.
  panel->SearchHeader()->click();
  EXPECT_FALSE(panel->Finder()->isVisible());
  EXPECT_TRUE(panel->ConditionList()->isVisible());
}

TEST_F(PresetPanelTest, ThreeSectionsAccordionSwitchesTreesAndCollapsesTheSearch) {
  auto plugin = FakeStore::Create(kPluginStoreClass, L"Partner library");
  plugin->AddFolder(L"Partner folder");
  // Has to happen before the trees are filled, or the class id below would match no store.
  pluginStores_.emplace_back(plugin.Get());
  auto panel = MakePanel(true);
  panel->UpdateCatalogTree(&kPluginStoreClass, L"Partner folder");
  EXPECT_EQ(Told(), std::vector<std::wstring>{L"Partner folder"});
  // The panel was never told which tree to show. It follows the selection, and naming a plug-in
  // preset puts that into the plug-in tree.
  EXPECT_TRUE(panel->PluginTreeActive()) << "only the plug-in tree has a selection";
  panel->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(panel->PluginHeader()->text(), QStringLiteral("  Partner"));
  EXPECT_TRUE(panel->PluginHeader()->isEnabled());
  EXPECT_TRUE(panel->PluginTree()->isVisible());
  EXPECT_FALSE(panel->PresetTree()->isVisible());
  SaveScreenshot(*panel);

  // Expands the search first, so that the switch of trees below has something to collapse.
  panel->SearchHeader()->click();
  ASSERT_TRUE(panel->SearchExpanded());
  panel->PresetHeader()->click();
  EXPECT_FALSE(panel->PluginTreeActive());
  EXPECT_FALSE(panel->SearchExpanded()) << "switching trees collapses the search";
  EXPECT_TRUE(panel->PresetTree()->isVisible());
  // The first click made this header the active one. From then on a click no longer switches trees
  // but opens the search.
  panel->PresetHeader()->click();
  EXPECT_TRUE(panel->SearchExpanded()) << "a second click on the active header expands the search";
  // The flags say three sections, preset tree active, search expanded. Both tree headers now stand
  // above the tree: with a header of 24 the plug-in header would be at 8, the preset header at 36
  // and the tree at 64.
  const CatalogPanelPlaces places =
      LayoutCatalogPanel({true, false, true, panel->height(), panel->PresetHeader()->height(), 1.0f});
  EXPECT_EQ(panel->PresetHeader()->geometry().top(), places.presetHeaderTop);
  EXPECT_EQ(panel->PresetTree()->geometry().top(), places.treeTop);
  EXPECT_EQ(panel->Finder()->geometry().top(), places.searchAreaTop);

  panel->PluginHeader()->click();
  EXPECT_TRUE(panel->PluginTreeActive());
  EXPECT_FALSE(panel->SearchExpanded());
  // The plug-in's store appears in its own tree, with a favourites entry as in the other stores.
  EXPECT_EQ(TopLevelTexts(panel->PluginTree()), (std::vector<std::wstring>{L"Partner library", L"Favorites"}));
}

TEST_F(PresetPanelTest, QueriesAndDropsArePassedToTheContentWindowOnceItExists) {
  auto panel = MakePanel(false);
  const HWND handle = platform::ui::HandleOf(panel.get());
  content_.clipDragging = 1;
  content_.folderDrop = 1;
  // SendMessage waits for the answer, so the content window's reply has to come back through the
  // panel in the same call. No events need to be processed.
  EXPECT_EQ(platform::ui::SendMessage(handle, WM_QUERY_CLIP_DRAGGING, 0, 0), 1);
  EXPECT_EQ(platform::ui::SendMessage(handle, WM_QUERY_FOLDER_DROP, 0, 0), 1);
  // Without a content window the panel has nobody to ask and answers 0 to both queries, which here
  // means neither a clip being dragged nor a folder drop taken.
  panel->SetContentWindow(nullptr);
  EXPECT_EQ(platform::ui::SendMessage(handle, WM_QUERY_CLIP_DRAGGING, 0, 0), 0);
  EXPECT_EQ(platform::ui::SendMessage(handle, WM_QUERY_FOLDER_DROP, 0, 0), 0);

  std::vector<std::wstring> dropped;
  // The message carries the address of this list, so it has to live until the call returns. The
  // handler copies the paths out because it gets no more than a reference.
  DropFileList list{{L"/data/one", L"/data/two"}};
  // No handler is set yet. The drop must simply be ignored.
  platform::ui::SendMessage(handle, WM_DROPFILES, reinterpret_cast<WPARAM>(&list), 0);
  panel->SetFolderDropHandler([&dropped](const DropFileList& drop) { dropped = drop.paths; });
  platform::ui::SendMessage(handle, WM_DROPFILES, reinterpret_cast<WPARAM>(&list), 0);
  EXPECT_EQ(dropped, list.paths);
}

// Runs against the machine's real drives, so it can promise little: an entry may be missing, as
// for a drive that is no USB storage, but an entry that is made must have a preset.
TEST_F(PresetPanelTest, RealVolumesOfThisMachineBecomeEntriesOrNone) {
  const std::unique_ptr<VolumeProvider> volumes = CreateUdevVolumeProvider();
  ASSERT_NE(volumes, nullptr);
  const std::vector<std::wstring> drives = GetRemovableDriveMask(*volumes);
  if (drives.empty()) GTEST_SKIP() << "this machine has no removable volume";
  // Bindings in memory keep the test from writing to the registry store, and the fake store takes
  // the presets it makes.
  MemoryVolumeBindings bindings;
  RemovableDrivePresets presets(
      bindings, [](const std::wstring&) { return false; }, LocalTimeNow, log_.Get());
  for (const std::wstring& drive : drives) {
    const std::optional<RemovableDriveEntry> entry = presets.EntryFor(drive, *volumes, local_.Get(), importers_);
    if (entry) {
      EXPECT_TRUE(entry->preset);
    }
  }
}

}  // namespace

namespace {

// Tests of the wizard itself, mostly without a panel around it. All dialogs of a test are opened
// on the same folder_, so what one of them writes is the starting point of the next.
class RemovableImportDialogTest : public PresetPanelTest {
 protected:
  RemovableImportDialogTest() {
    // Replaces the single importer of the base fixture with four that differ in one point each: a
    // plain one, one made with 0x1 that the dialog leaves out, one without a display name, and one
    // made with 0x2 that turns the password box on.
    importers_ = {FakeImporter::Create(L"MovieImporter", L"Movie files", kMovieImporter),
                  FakeImporter::Create(L"Hidden", L"Hidden importer", kHiddenImporter, 0x1),
                  FakeImporter::Create(L"PackageImporter", L"", kPackageImporter),
                  FakeImporter::Create(L"ProtectedImporter", L"Protected", kProtectedImporter, 0x2)};
    EXPECT_EQ(CreateWatchFolderSetting(folder_.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(folder_->SetFolderPath(L"/media/user/STICK/"), S_OK);
  }

  static std::vector<std::wstring> Choices(CDlgRemovableImport& dialog) {
    std::vector<std::wstring> texts;
    for (int i = 0; i < dialog.ImporterListBox()->count(); ++i)
      texts.push_back(dialog.ImporterListBox()->item(i)->text().toStdWString());
    return texts;
  }

  static constexpr GUID kHiddenImporter = platform::MakeGuid("5A1B8C11-0000-4000-8000-000000000002");
  static constexpr GUID kPackageImporter = platform::MakeGuid("5A1B8C11-0000-4000-8000-000000000003");
  static constexpr GUID kProtectedImporter = platform::MakeGuid("5A1B8C11-0000-4000-8000-000000000004");
  ComPtr<IYolWatchFolderSetting> folder_;
};

TEST_F(RemovableImportDialogTest, ListsVisibleImportersAndPreselectsTheFolderOrLastUsedOne) {
  // Neither the folder nor the settings name an importer yet. The nameless importer is listed
  // under its plain name, and the hidden one takes up no row.
  CDlgRemovableImport fresh(log_.Get(), settings_, false, folder_.Get(), importers_);
  EXPECT_EQ(Choices(fresh), (std::vector<std::wstring>{L"Movie files", L"PackageImporter", L"Protected"}));
  EXPECT_EQ(fresh.ImporterListBox()->currentRow(), 0) << "without a known importer the first is chosen";

  settings_->SetLastUseImporter(kPackageImporter);
  CDlgRemovableImport lastUsed(log_.Get(), settings_, false, folder_.Get(), importers_);
  // Rows count the visible importers. The package importer is at index 2 of the list handed in,
  // but in row 1 here, since the hidden one before it is skipped.
  EXPECT_EQ(lastUsed.ImporterListBox()->currentRow(), 1);

  // The package importer is still the last used one, so row 0 shows that the folder's own importer
  // wins over it.
  ASSERT_EQ(folder_->SetImporterGuid(&kMovieImporter), S_OK);
  CDlgRemovableImport named(log_.Get(), settings_, false, folder_.Get(), importers_);
  EXPECT_EQ(named.ImporterListBox()->currentRow(), 0);
}

TEST_F(RemovableImportDialogTest, OkAndThePasswordFollowTheSelectedImporter) {
  CDlgRemovableImport dialog(log_.Get(), settings_, true, folder_.Get(), importers_);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select the viewing style of removable disk"));
  // The controls have numbers as object names. Looking them up that way and comparing with the
  // accessors ties each number to its control.
  EXPECT_EQ(dialog.findChild<QListWidget*>(QStringLiteral("1052")), dialog.ImporterListBox());
  ASSERT_EQ(dialog.findChild<QCheckBox*>(QStringLiteral("1012")), dialog.SubFolderBox());
  EXPECT_EQ(dialog.SubFolderBox()->text(), QStringLiteral("Include subfolders in search."));
  EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("1291")), dialog.PasswordBox());
  EXPECT_NE(dialog.findChild<QWidget*>(QStringLiteral("1294")), nullptr);
  const struct {
    int row;  // -1: nothing selected
    bool okEnabled;
    bool passwordEnabled;
  } cases[] = {{2, true, true}, {0, true, false}, {-1, false, false}, {2, true, true}, {1, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    if (c.row < 0)
      dialog.ImporterListBox()->clearSelection();
    else
      dialog.ImporterListBox()->setCurrentRow(c.row);
    EXPECT_EQ(dialog.OkButton()->isEnabled(), c.okEnabled);
    EXPECT_EQ(dialog.PasswordBox()->isEnabled(), c.passwordEnabled);
  }
  dialog.ImporterListBox()->clearSelection();
  dialog.accept();
  EXPECT_NE(dialog.result(), QDialog::Accepted) << "OK needs a chosen importer";
  EXPECT_EQ(dialog.ChosenImporter(), nullptr);
  // The setting may give a null pointer while it has no importer, so that case is mapped to an
  // empty id. Either way the refused OK must not have written one.
  EXPECT_EQ(folder_->GetImporterGuid() ? *folder_->GetImporterGuid() : GUID{}, GUID{});
  dialog.ImporterListBox()->setCurrentRow(2);
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(*folder_->GetImporterGuid(), kProtectedImporter);
}

TEST_F(RemovableImportDialogTest, WithoutThePasswordTheDialogShrinksAndEveryControlStaysReadable) {
  CDlgRemovableImport withPassword(log_.Get(), settings_, true, folder_.Get(), importers_);
  CDlgRemovableImport without(log_.Get(), settings_, false, folder_.Get(), importers_);
  for (CDlgRemovableImport* dialog : {&withPassword, &without}) {
    // Shown first, because sizes and positions are not settled before that.
    dialog->show();
    EXPECT_EQ(CutControls(*dialog), std::vector<std::string>{});
  }
  SaveScreenshot(withPassword, "password");
  SaveScreenshot(without, "plain");
  EXPECT_LT(without.height(), withPassword.height());
  // The distance from the password box to OK is what the dialog should lose without that row. With
  // the box at 200 and OK at 240 the gap is 40, so OK is expected at 200 in the smaller dialog,
  // give or take 8 pixels.
  const int gap = withPassword.OkButton()->y() - withPassword.PasswordBox()->y();
  EXPECT_LE(std::abs(without.OkButton()->y() - (withPassword.OkButton()->y() - gap)), 8)
      << "OK moves up by the password row";
}

TEST_F(RemovableImportDialogTest, OkWritesTheChoiceIntoTheFolderAndNeverLogsThePassword) {
  const struct {
    const char* name;
    bool showPassword;
    // The same text is typed in both cases, but it is stored only when the box was shown. Without
    // the box the folder must end up with an empty password.
    const wchar_t* storedPassword;
  } cases[] = {{"with password box", true, L"Secret-2024"}, {"without password box", false, L""}};
  // Differs from the importer chosen below, so the check after OK would notice if this dialog
  // saved its choice as the last used one.
  settings_->SetLastUseImporter(kMovieImporter);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CDlgRemovableImport dialog(log_.Get(), settings_, c.showPassword, folder_.Get(), importers_);
    dialog.show();
    EXPECT_EQ(dialog.PasswordBox()->isVisible(), c.showPassword);
    // Row 1 is the package importer. It has no display name, so the importer name stored in the
    // folder is its plain one.
    dialog.ImporterListBox()->setCurrentRow(1);
    dialog.SubFolderBox()->setChecked(false);
    dialog.PasswordBox()->setText(QStringLiteral("Secret-2024"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_NE(dialog.ChosenImporter(), nullptr);
    EXPECT_EQ(*folder_->GetImporterGuid(), kPackageImporter);
    EXPECT_STREQ(folder_->GetImporterName(), L"PackageImporter");
    EXPECT_EQ(folder_->GetSearchSubFolder(), 0);
    EXPECT_STREQ(folder_->GetUserEncryptionPassword(), c.storedPassword);
    EXPECT_EQ(settings_->GetLastUseImporter(), kMovieImporter) << "the preset dialog's choice stays";
    // Both cases write to the same folder setting. Without this the second one would start with
    // the first one's password.
    ASSERT_EQ(folder_->SetUserEncryptionPassword(L""), S_OK);
  }
  // Looks through the whole log after both cases, so lines written while a dialog opened or closed
  // are covered as well.
  for (const auto& line : log_->Lines()) EXPECT_EQ(line.text.find(L"Secret-2024"), std::wstring::npos) << line.text;
}

TEST_F(RemovableImportDialogTest, PanelShowsThePasswordBoxOnlyWithTheProductFeature) {
  // The order is fixed: the feature stays in the product once it is inserted, so the case without
  // it has to come first.
  for (const bool feature : {false, true}) {
    SCOPED_TRACE(feature);
    // Goes in before MakePanel, so the panel has the product's final features from the start.
    if (feature) product_->browserFeatures.insert(CCatalogPanelView::kEncryptionPasswordFeature);
    auto panel = MakePanel(false);
    bool shown = false;
    ScriptedModalRunner look(std::chrono::seconds(10), [&shown](QDialog& dialog) {
      // Visibility has to be read inside the runner, while the dialog is open. After the reject
      // there is no dialog left to look at.
      shown = static_cast<CDlgRemovableImport&>(dialog).PasswordBox()->isVisible();
      dialog.reject();
    });
    services_->modal = &look;
    const ComPtr<IYolCatalogInfo> drive = MakePreset(L"Drive", kCatalogTypeRemovable, local_.Get(), L"/media/x/");
    // The wizard is started directly, with no tree involved. Cancelling it is reported as E_FAIL,
    // so a caller can tell it from a stored choice.
    EXPECT_EQ(panel->StartRemovableWizard(drive.Get(), nullptr), E_FAIL);
    EXPECT_EQ(shown, feature);
  }
}

}  // namespace
