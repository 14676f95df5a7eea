#pragma once
// The dialog that chooses where clips are copied to: the search folder of an
// existing preset, a folder typed or picked (optionally kept as a new
// preset), or a writable removable or optical drive. The choice is kept in
// the browser settings for the next copy, but only once every check passed.

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "JovLogWriter.h"
#include "YolCatalogInfo.h"
#include "YolCatalogInfoManager.h"
#include "YolFileBrowser/dialogs/CopyDestinationDrives.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "common/log/JovLog.h"
#include "platform/com/ComPtr.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class CDlgSelectCopyDest final : public QDialog {
 public:
  enum Kind { kExistingPreset = 0, kSpecifiedFolder = 1, kRemovableMedia = 2 };

  CDlgSelectCopyDest(IJovLogWriter* log, IYolCatalogInfoManager* store, std::shared_ptr<CBrowserSetting> settings,
                     CopyDestinationDrives drives = {});

  // IDOK when a destination was accepted; the getters then describe it.
  int DoModal();
  const std::wstring& GetDestinationFolder() const { return destinationFolder_; }
  // Empty unless an existing preset was chosen.
  const std::wstring& GetDestinationPresetName() const { return destinationPresetName_; }
  const GUID& GetImporterId() const { return importerId_; }
  // 1 when the typed folder is to become a preset.
  int GetSaveAsPreset() const { return saveAsPreset_; }

 protected:
  void accept() override;

 private:
  void FillPresets();
  void FillDrives();
  void ApplyKind(int kind);
  [[nodiscard]] bool Resolve(int kind);
  IYolCatalogInfo* SelectedPreset() const;

  CJovLog log_;
  platform::ComPtr<IYolCatalogInfoManager> store_;
  std::shared_ptr<CBrowserSetting> settings_;
  CopyDestinationDrives drives_;
  std::vector<platform::ComPtr<IYolCatalogInfo>> presets_;
  JovRemovableDriveList driveList_;
  std::wstring destinationFolder_;
  std::wstring destinationPresetName_;
  GUID importerId_{};
  int saveAsPreset_ = 0;

  QButtonGroup* kinds_;
  QComboBox* presetBox_;
  QLineEdit* folderEdit_;
  QPushButton* browseButton_;
  QCheckBox* saveAsPresetBox_;
  QComboBox* driveBox_;
};
