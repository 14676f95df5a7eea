#pragma once
// The preset panel at the frame's left edge. Until the preset trees are
// built it keeps what the frame hands it: the stores, the removable drives
// and the preset the frame asked it to select.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JovLogWriter.h"
#include "YolCatalogInfoManager.h"
#include "YolColumnTable.h"
#include "YolFileBrowser/CBrowserSetting.h"
#include "YolFileBrowser/CInitDialogBar.h"
#include "YolFileBrowser/ImporterHost.h"
#include "YolProductSetting.h"
#include "platform/com/ComPtr.h"

class CContentWnd;

using CatalogStoreList = std::vector<platform::ComPtr<IYolCatalogInfoManager>>;

struct CatalogTreeSelection {
  GUID storeClassId;
  std::wstring presetName;
};

class CCatalogPanel final : public CInitDialogBar {
 public:
  CCatalogPanel(IYolProductBrowserSetting* product, std::shared_ptr<CBrowserSetting> settings,
                IYolColumnTable* columnTable, IYolCatalogInfoManager* localStore, IYolCatalogInfoManager* networkStore,
                const CatalogStoreList& pluginStores, const ImporterList& importers, IUnknown* plugin,
                IJovLogWriter* log);

  void SetContentWnd(CContentWnd* content) { content_ = content; }
  void SetRemovableDrives(const std::vector<std::wstring>& drives) { removableDrives_ = drives; }
  const std::vector<std::wstring>& RemovableDrives() const { return removableDrives_; }

  // Rebuilds the trees and selects the named preset of that store; a null
  // id and name select nothing.
  void UpdateCatalogTree(const GUID* storeClassId, const wchar_t* presetName);
  const std::optional<CatalogTreeSelection>& Selection() const { return selection_; }

  IYolCatalogInfoManager* NetworkStore() const { return networkStore_.Get(); }

 private:
  platform::ComPtr<IYolCatalogInfoManager> localStore_;
  platform::ComPtr<IYolCatalogInfoManager> networkStore_;
  CContentWnd* content_ = nullptr;
  std::vector<std::wstring> removableDrives_;
  std::optional<CatalogTreeSelection> selection_;
};
