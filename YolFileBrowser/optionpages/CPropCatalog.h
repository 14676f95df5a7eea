#pragma once
// The page that keeps the user presets of one preset store: their display
// order, adding, editing and deleting them, and whether and how often the
// store's folders are watched for new clips. Adding, editing and deleting
// reach the store at once; the order and the watch settings only on OK.

#include <memory>
#include <string>
#include <vector>

#include "JovLogWriter.h"
#include "YolCatalogInfo.h"
#include "YolCatalogInfoManager.h"
#include "YolFileBrowser/optionpages/CPropCatalogSortBox.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "YolImporter.h"
#include "YolProductSetting.h"
#include "common/log/JovLog.h"
#include "common/ui/CPropPage.h"
#include "platform/com/ComPtr.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

class CPropCatalog final : public CPropPage {
 public:
  // currentPreset (may be null) is the preset the browser shows; it is
  // selected when it is a user preset of this store.
  CPropCatalog(IYolProductBrowserSetting* product, std::shared_ptr<CBrowserSetting> setting, IJovLogWriter* log,
               const std::vector<IYolImporter*>& importers, IYolCatalogInfoManager* store,
               IYolCatalogInfo* currentPreset, QWidget* parent = nullptr);

  void OnAdd();
  void OnEdit();
  void OnDelete();
  void OnUp();
  void OnDown();

 protected:
  void OnInitDialog() override;
  // The store takes the list's order; the watch switch and interval are stored.
  void WriteValues() override;

 private:
  bool IsNetworkStore() const;
  void FillPresetList();
  void SelectName(const std::wstring& name);
  void OnSelChangePresetList();
  void ShowDetails(IYolWatchFolderSetting& folder);
  void UpdateButtons();
  void InitAutoDetection();
  void EnableIntervalControls();
  void OnSortSelChange();
  void MoveSelected(int step);
  // The preset of the selected entry, held until the next lookup; null when
  // there is none.
  IYolCatalogInfo* LookUpSelected();
  // Runs the preset dialog; IDOK or IDCANCEL, with the accepted name.
  int RunPresetDialog(bool addMode, const std::wstring& name, IYolWatchFolderSetting* folder,
                      std::wstring& acceptedName);
  int ShowCenteredConfirm(const std::wstring& text);
  std::wstring SelectedText() const;

  CJovLog log_;
  platform::ComPtr<IJovLogWriter> logWriter_;
  platform::ComPtr<IYolProductBrowserSetting> product_;
  std::shared_ptr<CBrowserSetting> setting_;
  std::vector<platform::ComPtr<IYolImporter>> importers_;
  platform::ComPtr<IYolCatalogInfoManager> store_;
  platform::ComPtr<IYolCatalogInfo> currentPreset_;
  platform::ComPtr<IYolCatalogInfo> heldPreset_;

  QListWidget* presetList_;
  QPushButton* addButton_;
  QPushButton* editButton_;
  QPushButton* deleteButton_;
  QPushButton* upButton_;
  QPushButton* downButton_;
  CPropCatalogSortBox* sortBox_;
  QLabel* folderText_;
  QLabel* subFolderText_;
  QLabel* importerText_;
  QCheckBox* watchCheck_;
  QLabel* intervalLabel_;
  QComboBox* intervalBox_;
};
