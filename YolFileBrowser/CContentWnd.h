#pragma once
// The content window: the pane of the frame's splitter that will hold the
// clip views and run the clip commands. Until those are built it keeps what
// the frame hands it, the finder conditions among them, and the player it
// was given.

#include <QWidget>
#include <memory>

#include "JovLogWriter.h"
#include "JovPlayerSetting.h"
#include "YolCatalogInfo.h"
#include "YolFileBrowser/CBrowserSetting.h"
#include "YolFileBrowser/CCatalogPanel.h"
#include "YolFileBrowser/CExporterUtil.h"
#include "YolFileBrowser/CLabelSetting.h"
#include "YolFileBrowser/CTargetPanel.h"
#include "platform/ui/Handle.h"

struct ContentWndParts {
  std::shared_ptr<CBrowserSetting> settings;
  platform::ComPtr<IYolProductBrowserSetting> product;
  platform::ComPtr<IJovPlayerSetting> playerSetting;
  platform::ComPtr<IYolColumnTable> columnTable;
  platform::ComPtr<IYolCatalogInfoManager> localStore;
  platform::ComPtr<IYolCatalogInfoManager> networkStore;
  CatalogStoreList pluginStores;
  std::shared_ptr<CLabelSetting> localLabels;
  std::shared_ptr<CLabelSetting> networkLabels;
  ImporterList importers;
  platform::ComPtr<IUnknown> plugin;
  CCatalogPanel* catalogPanel = nullptr;
  CTargetPanel* targetPanel = nullptr;
  std::shared_ptr<CExporterUtil> exporters;
  platform::ComPtr<IYolCatalogInfoCondition> finderConditions;
  platform::ComPtr<IJovLogWriter> log;
};

class CContentWnd final : public QWidget {
 public:
  explicit CContentWnd(ContentWndParts parts);

  // Makes the window a child of parent.
  BOOL Create(QWidget* parent);

  // Leaves the selected preset.
  void CloseCatalog() {}
  // Rebuilds the free-space text of the selected preset's folder: empty
  // while no preset is selected.
  void UpdateDiskFreeSpaceText() {}
  // What the frame's status pane shows: empty texts when there is nothing
  // to report, the clips listed and the file sizes of the selected ones.
  std::wstring GetSearchFolderWarningText() const { return {}; }
  std::wstring GetBackgroundTaskText() const { return {}; }
  std::wstring GetDiskFreeSpaceText() const { return {}; }
  int GetClipCount() const { return 0; }
  std::vector<LONGLONG> GetSelectedClipSizes() const { return {}; }
  // The open in-process player, held until it reports its end (null then).
  void SetRunningPlayer(IUnknown* player) { runningPlayer_ = platform::ComPtr<IUnknown>(player); }
  bool HasRunningPlayer() const { return runningPlayer_ != nullptr; }

  void SetClipPropWnd(HWND pane) { clipPropWnd_ = pane; }
  IYolCatalogInfoCondition* FinderConditions() const { return parts_.finderConditions.Get(); }

 private:
  ContentWndParts parts_;
  HWND clipPropWnd_ = nullptr;
  platform::ComPtr<IUnknown> runningPlayer_;
};
