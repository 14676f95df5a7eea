#pragma once
// The preset tree panel's window: the preset tree (local and network
// stores), the plug-in tree (stores of a preset plug-in), the list of active
// finder conditions and the finder, in an accordion of two or three
// sections. A selection tells the content window which preset to show; USB
// storage drives become removable-drive presets; the trees give tips and
// context menus; folders dropped on the panel go to the content window.
//
// The frame's dialog bar holds it and hands it the content window once that
// exists; until then the panel forwards nothing. UI thread only.

#include <QWidget>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JovLogWriter.h"
#include "YolCatalogInfo.h"
#include "YolFileBrowser/importers/ImporterHost.h"
#include "YolFileBrowser/presetpanel/CClipFolderDropTarget.h"
#include "YolFileBrowser/presetpanel/CatalogPanelLayout.h"
#include "YolFileBrowser/presetpanel/CatalogTreeBuilder.h"
#include "YolFileBrowser/presetpanel/PresetTipText.h"
#include "YolFileBrowser/presetpanel/RemovableDrivePresets.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "YolFileBrowser/viewrules/YolColumnTable.h"
#include "YolProductSetting.h"
#include "common/files/VolumeProvider.h"
#include "common/log/JovLog.h"
#include "platform/ui/Dpi.h"
#include "platform/ui/Message.h"

class CFinderFrameView;
class QListWidget;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

using PresetStoreList = std::vector<platform::ComPtr<IYolCatalogInfoManager>>;

struct CatalogPanelParts {
  platform::ComPtr<IYolProductBrowserSetting> product;
  std::shared_ptr<CBrowserSetting> settings;
  platform::ComPtr<IYolColumnTable> columnTable;
  platform::ComPtr<IYolCatalogInfoManager> localStore;
  // May be null.
  platform::ComPtr<IYolCatalogInfoManager> networkStore;
  // The frame's list of plug-in stores, which it owns; read at every rebuild.
  const PresetStoreList* pluginStores = nullptr;
  ImporterList importers;
  // A preset plug-in is loaded: the panel has its third section.
  bool withPlugin = false;
  // The plug-in's display name, when it gave one.
  std::optional<std::wstring> pluginName;
  // The plug-in provides stores: the plug-in tree is filled.
  bool pluginProvidesStores = false;
  std::shared_ptr<VolumeProvider> volumes;
  std::shared_ptr<RemovableVolumeBindings> volumeBindings;
  platform::ComPtr<IJovLogWriter> log;
};

class CCatalogPanelView final : public QWidget, public platform::ui::MessageTarget {
 public:
  static constexpr UINT kPluginHeaderId = 1039;
  static constexpr UINT kPluginTreeId = 1090;
  static constexpr UINT kPresetHeaderId = 1037;
  static constexpr UINT kPresetTreeId = 1089;
  static constexpr UINT kSearchHeaderId = 1038;
  static constexpr UINT kConditionListId = 1091;
  static constexpr UINT kFinderId = 310;
  // The product feature that shows the encryption password of drive presets.
  static constexpr INT kEncryptionPasswordFeature = 4;

  explicit CCatalogPanelView(CatalogPanelParts parts, QWidget* parent = nullptr);
  ~CCatalogPanelView() override;

  // Where selections, queries and commands go; the finder's searches and
  // saves go there too.
  void SetContentWindow(HWND content);
  // Where the commands of a drive preset's menu that the panel does not run
  // go, and where the finder has the keyword box emptied.
  void SetMainWindow(HWND mainWindow);
  // The content window's handling of dropped folders.
  void SetFolderDropHandler(std::function<void(const DropFileList&)> handler) { dropHandler_ = std::move(handler); }
  // The mount points of the removable drives, as the frame found them.
  void SetRemovableDrives(std::vector<std::wstring> drives) { drives_ = std::move(drives); }
  // Asked when a drive claims a preset of another file system; the message
  // box service by default.
  void SetForeignVolumeQuestion(ForeignVolumeQuestion question) { foreignQuestion_ = std::move(question); }
  void SetFreeSpaceQuery(FreeSpaceQuery query) { freeSpace_ = std::move(query); }

  // Rebuilds both trees and selects the named preset of the given store. A
  // null id stands for the current preset's store (else the local store), a
  // null name for the current preset's name.
  void UpdateCatalogTree(const GUID* storeClassId, const wchar_t* presetName);
  // The text of the previous sibling, else of the parent, of the first item
  // of the active tree named so; empty when there is none.
  std::wstring GetNeighbourPresetName(const std::wstring& name) const;
  // Every finder item takes its record from the list; the condition list
  // is rebuilt afterwards.
  void ApplyFinderCondition(IYolCatalogInfoCondition* conditions);
  // 0 when the user chose an importer for the drive preset, E_FAIL when cancelled.
  [[nodiscard]] HRESULT StartRemovableWizard(IYolCatalogInfo* preset, QTreeWidgetItem* item);
  // Command 32879: the wizard for the selected drive preset, which is then shown.
  void OnRemovableImporter();

  // The header buttons.
  void OnPresetHeader();
  void OnPluginHeader();
  void OnSearchHeader();

  // The tip of an item, from the cache when it is the cached item; none
  // when the panel gives the item no tip.
  std::optional<std::wstring> TipFor(QTreeWidget* tree, QTreeWidgetItem* item);
  // Opens the tree's context menu for the item (the selected one when
  // null) at a global position; the menu stays open without a modal loop.
  QMenu* OpenContextMenu(QTreeWidget* tree, QTreeWidgetItem* item, const QPoint& globalPosition);

  IYolCatalogInfo* CurrentPreset() const { return current_.Get(); }
  bool PluginTreeActive() const { return pluginActive_; }
  bool SearchExpanded() const { return searchExpanded_; }
  QTreeWidget* PresetTree() const { return presetTree_; }
  QTreeWidget* PluginTree() const { return pluginTree_; }
  QListWidget* ConditionList() const { return conditions_; }
  QPushButton* PresetHeader() const { return presetHeader_; }
  QPushButton* PluginHeader() const { return pluginHeader_; }
  QPushButton* SearchHeader() const { return searchHeader_; }
  CFinderFrameView* Finder() const { return finder_; }

  // 40987 rebuilds the condition list; 40973 and 40974 are asked of the
  // content window; WM_DROPFILES goes to the drop handler.
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateControls();
  void StyleTree(QTreeWidget* tree);
  void LayoutSections();
  void RebuildConditionList();
  void ClearTree(QTreeWidget* tree);
  std::vector<RemovableDriveEntry> DriveEntries();
  QTreeWidgetItem* InsertEntries(QTreeWidget* tree, std::vector<CatalogTreeEntry>& entries);
  void OnSelectionChanged(QTreeWidget* tree, QTreeWidgetItem* current, QTreeWidgetItem* previous);
  void TellContentWindow(IYolCatalogInfo* preset);
  void RunMenuCommand(UINT command, bool toPanel);
  static IYolCatalogInfo* PresetOf(QTreeWidgetItem* item);

  CatalogPanelParts parts_;
  CJovLog log_;
  platform::ui::DpiScale scale_{1.0f, 1.0f};
  std::vector<QIcon> icons_;
  QPushButton* pluginHeader_ = nullptr;
  QTreeWidget* pluginTree_ = nullptr;
  QPushButton* presetHeader_ = nullptr;
  QTreeWidget* presetTree_ = nullptr;
  QPushButton* searchHeader_ = nullptr;
  QListWidget* conditions_ = nullptr;
  CFinderFrameView* finder_ = nullptr;
  QMenu* menu_ = nullptr;
  CClipFolderDropTarget dropTarget_;

  HWND contentWindow_ = nullptr;
  HWND mainWindow_ = nullptr;
  std::function<void(const DropFileList&)> dropHandler_;
  std::vector<std::wstring> drives_;
  FreeSpaceQuery freeSpace_ = AvailableBytesOf;
  ForeignVolumeQuestion foreignQuestion_;
  CatalogTreeBuilder builder_;
  RemovableDrivePresets drivePresets_;

  platform::ComPtr<IYolCatalogInfo> current_;
  // One reference for every preset attached to a tree item since the last rebuild.
  std::vector<platform::ComPtr<IYolCatalogInfo>> itemSet_;
  // Presets handed to the content window whose message it may not have
  // taken yet: each is released when the panel's own marker, posted right
  // after it, comes back.
  std::deque<platform::ComPtr<IYolCatalogInfo>> inFlight_;
  bool pluginActive_ = false;
  bool searchExpanded_ = false;
  QTreeWidgetItem* tipItem_ = nullptr;
  std::wstring tipText_;
};
