#pragma once
// The dialog that adds a preset or edits one: its name and its search-folder
// setting (folder, share account, sub-folders, importer, the importer's
// encryption password, analysis plug-in). OK checks the name against the
// preset store and the folder against the file system, asking where the
// folder looks unusable, and only then writes the setting. The caller
// creates or updates the preset from what the dialog returns.

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "JovLogWriter.h"
#include "YolCatalogInfoManager.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "YolImporter.h"
#include "YolWatchFolderSetting.h"
#include "common/files/MountTable.h"
#include "common/log/JovLog.h"
#include "common/plugins/AnalysisPlugins.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Handle.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

struct FolderCheckResult;

class CDlgAddCatalog final : public QDialog {
 public:
  CDlgAddCatalog(IJovLogWriter* log, std::shared_ptr<CBrowserSetting> settings, BOOL addMode, BOOL showCredentials,
                 BOOL showEncryptionPassword, BOOL showAnalysisPlugin, const std::wstring* presetName,
                 IYolWatchFolderSetting* setting, const std::vector<IYolImporter*>& importers,
                 IYolCatalogInfoManager* store, MountTable mounts = MountTable::Current());

  // IDOK when the dialog accepted; the setting then holds the edited values.
  int DoModal();
  // The accepted name, after IDOK.
  const std::wstring& GetPresetName() const { return acceptedName_; }

  // Connect: the folder check as a test, with its answer in a message box.
  void OnConnect();

 protected:
  // OK: checks, writes and closes, or leaves the dialog open as it was.
  void accept() override;

 private:
  void FillImporters();
  void FillAnalysisPlugins();
  void OnImporterChanged();
  // For a preset being added: offers the first importer that takes a file
  // of the folder; a folder that none of them reads leaves the choice.
  void ChooseImporterForFolder();
  void OnAnalysisPluginChanged();
  // A longer description wraps onto more lines: the dialog grows to show it whole.
  void FitHeightToDescriptions();
  void UpdateOkButton();
  void OnBrowse();
  [[nodiscard]] bool NameAccepted(const std::wstring& name);
  [[nodiscard]] bool FolderAccepted(std::wstring& folder, const std::wstring& userName, const std::wstring& password);
  int Ask(const std::wstring& text, UINT style);
  static std::wstring WithError(const std::wstring& text, const FolderCheckResult& result);
  IYolImporter* SelectedImporter() const;
  HWND Handle() { return platform::ui::HandleOf(this); }

  CJovLog log_;
  std::shared_ptr<CBrowserSetting> settings_;
  platform::ComPtr<IYolWatchFolderSetting> setting_;
  platform::ComPtr<IYolCatalogInfoManager> store_;
  bool addMode_;
  bool showCredentials_;
  std::wstring givenName_;
  std::vector<platform::ComPtr<IYolImporter>> importers_;
  std::wstring acceptedName_;
  AnalysisPluginList analysisPlugins_;
  MountTable mounts_;

  QLineEdit* nameEdit_;
  QLineEdit* folderEdit_;
  QLineEdit* userEdit_;
  QLineEdit* passwordEdit_;
  QCheckBox* subFolders_;
  QComboBox* importerBox_;
  QLabel* importerDescription_;
  QLineEdit* encryptionEdit_;
  QComboBox* analysisBox_;
  QLabel* analysisDescription_;
  QPushButton* okButton_;
};
