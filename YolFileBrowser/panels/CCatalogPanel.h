#pragma once
// The preset panel at the frame's left edge: the frame's docking bar around
// the preset tree panel's window (CCatalogPanelView), which it makes with
// the stores, the importers and the removable drives, and links to the
// content window once that exists.
//
// Threads: UI thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JovLogWriter.h"
#include "YolCatalogInfo.h"
#include "YolCatalogInfoManager.h"
#include "YolFileBrowser/importers/ImporterHost.h"
#include "YolFileBrowser/panels/CInitDialogBar.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "YolFileBrowser/viewrules/ClipSorter.h"
#include "YolFileBrowser/viewrules/YolColumnTable.h"
#include "YolProductSetting.h"
#include "platform/com/ComPtr.h"

class CCatalogPanelView;
class CContentWnd;

using CatalogStoreList = std::vector<platform::ComPtr<IYolCatalogInfoManager>>;

struct CatalogTreeSelection {
  GUID storeClassId;
  std::wstring presetName;
};

class CCatalogPanel final : public CInitDialogBar {
 public:
  // pluginStores is the frame's list, which outlives the panel.
  CCatalogPanel(IYolProductBrowserSetting* product, std::shared_ptr<CBrowserSetting> settings,
                IYolColumnTable* columnTable, IYolCatalogInfoManager* localStore, IYolCatalogInfoManager* networkStore,
                const CatalogStoreList& pluginStores, const ImporterList& importers, IUnknown* plugin,
                IJovLogWriter* log);
  ~CCatalogPanel() override;

  // Links the panel and the content window both ways: selections, drops and
  // queries go to it, and it reaches the panel's finder.
  void SetContentWnd(CContentWnd* content);
  void SetRemovableDrives(const std::vector<std::wstring>& drives);
  const std::vector<std::wstring>& RemovableDrives() const { return removableDrives_; }

  // Rebuilds the trees and selects the named preset of that store; null
  // keeps the current store or name.
  void UpdateCatalogTree(const GUID* storeClassId, const wchar_t* presetName);
  // The preset the frame last asked for by name; none after a request
  // without one.
  const std::optional<CatalogTreeSelection>& Selection() const { return selection_; }

  // The finder's items, in the finder's order: each takes its record from
  // the list, or clears its condition; the condition list is rebuilt after.
  void ApplyFinderCondition(IYolCatalogInfoCondition* conditions);
  void ClearFinderConditions();
  // Passes the clips through every finder item.
  void FilterFinderClips(ClipList& clips);
  // Posts the message to the window of every finder item.
  void PostToFinderItems(UINT message);
  std::wstring GetNeighbourPresetName(const std::wstring& name) const;

  IYolCatalogInfoManager* NetworkStore() const { return networkStore_.Get(); }
  CCatalogPanelView* View() const { return view_; }

 protected:
  BOOL OnInitDialogBar() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  platform::ComPtr<IYolProductBrowserSetting> product_;
  std::shared_ptr<CBrowserSetting> settings_;
  platform::ComPtr<IYolColumnTable> columnTable_;
  platform::ComPtr<IYolCatalogInfoManager> localStore_;
  platform::ComPtr<IYolCatalogInfoManager> networkStore_;
  const CatalogStoreList& pluginStores_;
  ImporterList importers_;
  platform::ComPtr<IUnknown> plugin_;
  platform::ComPtr<IJovLogWriter> log_;
  CCatalogPanelView* view_ = nullptr;
  std::vector<std::wstring> removableDrives_;
  std::optional<CatalogTreeSelection> selection_;
};
