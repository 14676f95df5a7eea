// The preset panel's trees: the rebuild, the selection handling with the
// removable-drive wizard, the neighbour of a preset, tips and context menus.

#include <QMenu>
#include <QTreeWidget>
#include <filesystem>

#include "YolFileBrowser/presetpanel/CCatalogPanelView.h"
#include "YolFileBrowser/presetpanel/CDlgRemovableImport.h"
#include "YolFileBrowser/presetpanel/PresetContextMenu.h"
#include "YolFileBrowser/presetpanel/PresetPanelMessages.h"
#include "platform/text/Utf.h"
#include "platform/ui/MessageBridge.h"
#include "platform/ui/Services.h"

namespace {

// A name no preset carries: the rebuild then selects by store order only.
constexpr const wchar_t* kNoPresetName =
    L"DUMMY_CATALOG_NAME_{D44ED631-08CA-4F5A-B689-1002AA3B6551}{DEC8D5F5-D863-4A28-BF74-A7E92428AFB9}";

GUID StoreClassId(IYolCatalogInfoManager* store) {
  GUID id{};
  if (store) (void)store->GetCatalogInfoManagerClsId(&id);  // a place is given
  return id;
}

bool IsDrivePreset(IYolCatalogInfo* preset) {
  return (preset->GetCatalogType() & kCatalogTypeMask) == kCatalogTypeRemovable;
}

platform::ComPtr<IYolWatchFolderSetting> FolderOf(IYolCatalogInfo* preset) {
  platform::ComPtr<IYolWatchFolderSetting> folder;
  if (!preset || FAILED(preset->GetWatchFolderSetting(folder.ReleaseAndGetAddressOf()))) return nullptr;
  return folder;
}

// A null pointer and a zero GUID both count as no importer chosen yet; for a drive preset this is
// what brings up the wizard.
bool NamesNoImporter(IYolWatchFolderSetting* folder) {
  const GUID* id = folder->GetImporterGuid();
  return !id || *id == GUID{};
}

// False for a null preset, for one without folder settings or path, and for a path that cannot be
// examined: the error_code form of is_directory reports failure instead of throwing.
bool FolderExists(IYolCatalogInfo* preset) {
  const platform::ComPtr<IYolWatchFolderSetting> folder = FolderOf(preset);
  if (!folder || !folder->GetFolderPath() || !*folder->GetFolderPath()) return false;
  std::error_code error;
  return std::filesystem::is_directory(platform::WideToUtf8(folder->GetFolderPath()), error);
}

// Looks at the item first and then at its children, depth first, and returns the first label that
// matches, so of two equal names the upper one wins.
QTreeWidgetItem* FindByText(QTreeWidgetItem* item, const std::wstring& name) {
  if (PresetNamesEqual(item->text(0).toStdWString().c_str(), name)) return item;
  for (int i = 0; i < item->childCount(); ++i)
    if (QTreeWidgetItem* found = FindByText(item->child(i), name)) return found;
  return nullptr;
}

}  // namespace

// Reads back the raw address InsertEntries stored in the item. The address alone keeps nothing
// alive; itemSet_ takes the same presets and is refilled together with the trees. Null for a null
// item or an entry without a preset.
IYolCatalogInfo* CCatalogPanelView::PresetOf(QTreeWidgetItem* item) {
  return item ? reinterpret_cast<IYolCatalogInfo*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

void CCatalogPanelView::ClearTree(QTreeWidget* tree) {
  // Emptying a view resets its selection to no item at all, which the
  // selection handling ignores: the content window hears nothing of it.
  tree->clear();
}

std::vector<RemovableDriveEntry> CCatalogPanelView::DriveEntries() {
  std::vector<RemovableDriveEntry> entries;
  if (!parts_.volumes) return entries;
  for (const std::wstring& drive : drives_)
    if (auto entry = drivePresets_.EntryFor(drive, *parts_.volumes, parts_.localStore.Get(), parts_.importers))
      entries.push_back(std::move(*entry));
  return entries;
}

// Turns the builder's flat list into tree items. parent is an index into the same list, and a
// parent must stand before its children, because items holds just those already made: parents -1,
// 0, 0, 1 give a root with two children and a grandchild under the first. Returns the item marked
// selectByName, the last one if several are, or null.
QTreeWidgetItem* CCatalogPanelView::InsertEntries(QTreeWidget* tree, std::vector<CatalogTreeEntry>& entries) {
  std::vector<QTreeWidgetItem*> items;
  QTreeWidgetItem* toSelect = nullptr;
  for (CatalogTreeEntry& entry : entries) {
    QTreeWidgetItem* item =
        entry.parent < 0 ? new QTreeWidgetItem(tree) : new QTreeWidgetItem(items[static_cast<size_t>(entry.parent)]);
    item->setText(0, QString::fromStdWString(entry.text));
    if (entry.image >= 0 && static_cast<size_t>(entry.image) < icons_.size())
      item->setIcon(0, icons_[static_cast<size_t>(entry.image)]);
    item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(entry.preset.Get())));
    if (entry.preset) itemSet_.push_back(entry.preset);
    if (entry.selectByName) toSelect = item;
    items.push_back(item);
  }
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].expand) items[i]->setExpanded(true);
  return toSelect;
}

// Rebuilds the trees in a fixed order: settle which store and name to select again, empty the
// trees, fill them, select, then lay out and drop the kept tip. Without arguments the choice comes
// from current_, and the local store stands in when current_ gives none.
void CCatalogPanelView::UpdateCatalogTree(const GUID* storeClassId, const wchar_t* presetName) {
  GUID classId{};
  if (storeClassId) {
    classId = *storeClassId;
  } else {
    platform::ComPtr<IYolCatalogInfoManager> store;
    if (current_ && SUCCEEDED(current_->GetCatalogInfoManager(store.ReleaseAndGetAddressOf())) && store)
      classId = StoreClassId(store.Get());
    else
      classId = StoreClassId(parts_.localStore.Get());
  }
  std::wstring name = presetName ? presetName : (current_ ? current_->GetCatalogName() : kNoPresetName);
  log_.Info(L"update preset tree. preset GUID : %s, preset name : %s", platform::GuidToString(classId).c_str(),
            presetName ? presetName : L"");

  const bool visible = isVisible();
  if (visible) setUpdatesEnabled(false);
  log_.Debug(L"m_TreeCatalog DeleteAllItems() begin");
  ClearTree(presetTree_);
  log_.Debug(L"m_TreeCatalog DeleteAllItems() end");
  if (parts_.pluginProvidesStores) {
    log_.Debug(L"m_TreePlugin DeleteAllItems() begin");
    ClearTree(pluginTree_);
    log_.Debug(L"m_TreePlugin DeleteAllItems() end");
  }
  // Comes after the trees are emptied: until then their items still hold the addresses of these
  // presets.
  itemSet_.clear();
  builder_.Reset();

  // Just the store with the wanted class id gets the wanted name. Another store may hold a preset
  // of the same name, and the placeholder keeps that one from matching.
  auto nameFor = [&](IYolCatalogInfoManager* store) {
    const std::wstring chosen = StoreClassId(store) == classId ? name : kNoPresetName;
    log_.Debug(L"pCheckCatalogName : %s", chosen.c_str());
    return chosen;
  };
  std::vector<CatalogTreeEntry> presetEntries;
  log_.Info(L"create local preset tree begin");
  const RemovableDriveEntries drives = [this] { return DriveEntries(); };
  builder_.AddStore(presetEntries, parts_.localStore.Get(), nameFor(parts_.localStore.Get()), &drives);
  log_.Info(L"create local preset tree end");
  if (parts_.networkStore) {
    log_.Info(L"create network preset tree begin");
    builder_.AddStore(presetEntries, parts_.networkStore.Get(), nameFor(parts_.networkStore.Get()), nullptr);
    log_.Info(L"create network preset tree end");
  }
  QTreeWidgetItem* presetMatch = InsertEntries(presetTree_, presetEntries);

  QTreeWidgetItem* pluginMatch = nullptr;
  if (parts_.pluginProvidesStores && parts_.pluginStores) {
    std::vector<CatalogTreeEntry> pluginEntries;
    int index = 0;
    for (const auto& store : *parts_.pluginStores) {
      log_.Info(L"create plugin preset tree [%d] begin", index);
      builder_.AddStore(pluginEntries, store.Get(), nameFor(store.Get()), nullptr);
      log_.Info(L"create plugin preset tree [%d] end", index);
      ++index;
    }
    pluginMatch = InsertEntries(pluginTree_, pluginEntries);
  }

  // Selections made here are handled as the user's, so the content window
  // hears of the preset.
  if (presetMatch) presetTree_->setCurrentItem(presetMatch);
  if (pluginMatch) pluginTree_->setCurrentItem(pluginMatch);
  if (presetTree_->currentItem()) {
    pluginActive_ = false;
  } else if (pluginTree_->currentItem()) {
    pluginActive_ = true;
  } else {
    // No current item came of the names, so the tree that was active before the rebuild offers its
    // first top-level item; an empty tree leaves no selection.
    QTreeWidget* active = pluginActive_ ? pluginTree_ : presetTree_;
    if (active->topLevelItemCount() > 0) active->setCurrentItem(active->topLevelItem(0));
  }

  if (visible) setUpdatesEnabled(true);
  LayoutSections();
  // The old items are deleted and a new one may get the same address, so a kept tip could show for
  // the wrong preset.
  tipItem_ = nullptr;
  tipText_.clear();
  log_.Info(L"UpdateCatalogTree() end");
}

// Accepts or refuses a new selection. An entry without a preset is ignored and current_ stays. A
// disabled preset, or a drive preset whose wizard fails or is cancelled, puts the selection back
// to previous, which runs this handling again for that item. An accepted preset is told to the
// content window before the other tree loses its selection.
void CCatalogPanelView::OnSelectionChanged(QTreeWidget* tree, QTreeWidgetItem* current, QTreeWidgetItem* previous) {
  const bool presetTree = tree == presetTree_;
  if (presetTree)
    log_.Info(L"tree selected item changed event detected");
  else
    log_.Info(L"OnTvnSelchangedTreePlugin() begin");
  if (!current) {
    log_.Info(L"pNMTreeView->itemNew.hItem == NULL return");
    return;
  }
  IYolCatalogInfo* preset = PresetOf(current);
  if (!preset) {
    log_.Debug(L"pCatalogInfo == NULL return");
    return;
  }
  if (!preset->GetEnabled()) {
    if (presetTree)
      log_.Info(L"m_TreeCatalog.SelectItem(pNMTreeView->itemOld.hItem)");
    else
      log_.Info(L"m_TreePlugin.SelectItem(pNMTreeView->itemOld.hItem)");
    tree->setCurrentItem(previous);
    return;
  }
  current_ = platform::ComPtr<IYolCatalogInfo>(preset);
  if (presetTree && IsDrivePreset(preset)) {
    const platform::ComPtr<IYolWatchFolderSetting> folder = FolderOf(preset);
    if (folder && NamesNoImporter(folder.Get()) && FAILED(StartRemovableWizard(preset, current))) {
      tree->setCurrentItem(previous);
      return;
    }
  }
  TellContentWindow(preset);
  QTreeWidget* other = presetTree ? pluginTree_ : presetTree_;
  // This comes back to the handling with no current item, which returns at once, so the two trees
  // do not clear each other in turn.
  other->setCurrentItem(nullptr);
  other->clearSelection();
  if (presetTree)
    log_.Info(L"tree selected item changed event session end");
  else
    log_.Info(L"OnTvnSelchangedTreePlugin() end");
}

// Lets the user choose the importer for a drive preset. E_FAIL for a preset without folder
// settings, a cancelled dialog or no chosen importer; OnSelectionChanged then goes back to the
// previous item and OnRemovableImporter stops. A failure to store the preset is logged and does
// not fail the call.
HRESULT CCatalogPanelView::StartRemovableWizard(IYolCatalogInfo* preset, QTreeWidgetItem* item) {
  log_.Info(L"StartRemovableWizard() begin");
  const platform::ComPtr<IYolWatchFolderSetting> folder = FolderOf(preset);
  if (!folder) return E_FAIL;
  const bool showPassword = parts_.product && parts_.product->IsFeatureEnabled(kEncryptionPasswordFeature);
  CDlgRemovableImport dialog(parts_.log.Get(), parts_.settings, showPassword, folder.Get(), parts_.importers, this);
  if (platform::ui::CurrentServices().modal->Run(dialog) != QDialog::Accepted || !dialog.ChosenImporter())
    return E_FAIL;
  IMPORTER_DESC desc{};
  (void)dialog.ChosenImporter()->GetImporterDesc(&desc);  // a refused one names no importer
  const std::wstring name = preset->GetCatalogName();
  if (FAILED(parts_.localStore->UpdateCatalogInfo(name.c_str(), preset)))
    log_.Error(L"removable drive preset not stored : %s", name.c_str());
  const wchar_t* importerName = desc.localizedName && *desc.localizedName ? desc.localizedName : desc.name;
  if (item) item->setText(0, QString::fromStdWString(name + L" - " + (importerName ? importerName : L"")));
  // The same item stays in the tree, so without this TipFor would go on giving the tip made before
  // the importer was chosen.
  tipItem_ = nullptr;
  tipText_.clear();
  log_.Info(L"StartRemovableWizard() end");
  return S_OK;
}

void CCatalogPanelView::OnRemovableImporter() {
  log_.Info(L"OnRemovableImporter() begin");
  QTreeWidgetItem* item = presetTree_->currentItem();
  IYolCatalogInfo* preset = PresetOf(item);
  if (!preset || preset->GetCatalogType() != kCatalogTypeRemovable) return;
  if (FAILED(StartRemovableWizard(preset, item))) return;
  // The selection does not change here, so the content window has to be told directly.
  TellContentWindow(preset);
  log_.Info(L"OnRemovableImporter() end");
}

// Gives the entry above the named one on the same level, else its parent: under P with A, B and C,
// C gives B and A gives P. Empty for the first top-level entry and for a name not in the active
// tree.
std::wstring CCatalogPanelView::GetNeighbourPresetName(const std::wstring& name) const {
  const QTreeWidget* tree = pluginActive_ ? pluginTree_ : presetTree_;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* found = FindByText(tree->topLevelItem(i), name);
    if (!found) continue;
    QTreeWidgetItem* parent = found->parent();
    const int index = parent ? parent->indexOfChild(found) : tree->indexOfTopLevelItem(found);
    if (index > 0) return (parent ? parent->child(index - 1) : tree->topLevelItem(index - 1))->text(0).toStdWString();
    return parent ? parent->text(0).toStdWString() : std::wstring();
  }
  return {};
}

// Keeps the tip of the last item, so repeated calls for it do not build it again; the rebuild and
// the wizard reset it. A missing tip is not kept and is asked for anew the next time.
std::optional<std::wstring> CCatalogPanelView::TipFor(QTreeWidget* tree, QTreeWidgetItem* item) {
  if (item && item == tipItem_) return tipText_;
  const std::optional<std::wstring> tip =
      BuildPresetTip(PresetOf(item), parts_.importers, tree == presetTree_, freeSpace_);
  if (!tip) return std::nullopt;
  tipItem_ = item;
  tipText_ = *tip;
  return tip;
}

QMenu* CCatalogPanelView::OpenContextMenu(QTreeWidget* tree, QTreeWidgetItem* item, const QPoint& globalPosition) {
  if (item)
    tree->setCurrentItem(item);
  else
    item = tree->currentItem();
  if (!item) return nullptr;
  const std::optional<PresetMenu> entries = tree == presetTree_
                                                ? PresetTreeMenu(PresetOf(item), FolderExists(current_.Get()))
                                                : PluginTreeMenu(PresetOf(item));
  if (!entries) return nullptr;
  // popup returns before a choice is made, so the menu must outlive this call; it is deleted when
  // the next one opens.
  delete menu_;
  menu_ = new QMenu(this);
  for (const PresetMenuEntry& entry : entries->entries) {
    QAction* action = menu_->addAction(QString::fromStdWString(entry.text));
    action->setObjectName(QString::number(entry.command));
    action->setEnabled(entry.enabled);
    // Copied for the lambda, since entries is gone by the time an action is triggered.
    const UINT command = entry.command;
    const bool toPanel = entries->toPanel;
    connect(action, &QAction::triggered, this, [this, command, toPanel] { RunMenuCommand(command, toPanel); });
  }
  menu_->popup(globalPosition);
  return menu_;
}

// Editing the removable preset is done by the panel itself. Other commands are posted as
// WM_COMMAND, to the main window when toPanel is set and else to the content window, and are
// dropped when that window is not set.
void CCatalogPanelView::RunMenuCommand(UINT command, bool toPanel) {
  if (toPanel && command == kCommandEditRemovablePreset) {
    OnRemovableImporter();
    return;
  }
  const HWND target = toPanel ? mainWindow_ : contentWindow_;
  if (target) platform::ui::PostMessage(target, WM_COMMAND, MakeCommandWParam(command, 0), 0);
}
