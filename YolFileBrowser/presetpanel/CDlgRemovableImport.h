#pragma once
// The choice of the importer that reads a removable-drive preset, with its
// sub-folder choice and, where the product has it, the encryption password
// of protected content. OK writes them into the preset's folder setting and
// keeps the chosen importer. UI thread only.

#include <QDialog>
#include <memory>

#include "JovLogWriter.h"
#include "YolFileBrowser/importers/ImporterHost.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "common/log/JovLog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class CDlgRemovableImport final : public QDialog {
 public:
  static constexpr UINT kTemplateId = 475;

  CDlgRemovableImport(IJovLogWriter* log, std::shared_ptr<CBrowserSetting> settings, bool showPassword,
                      IYolWatchFolderSetting* folder, const ImporterList& importers, QWidget* parent = nullptr);

  // The importer chosen with OK; null before.
  IYolImporter* ChosenImporter() const { return chosen_.Get(); }

  QListWidget* ImporterListBox() const { return importerList_; }
  QCheckBox* SubFolderBox() const { return subFolders_; }
  QLineEdit* PasswordBox() const { return password_; }
  QPushButton* OkButton() const { return okButton_; }

  void accept() override;

 private:
  void FillImporters();
  // OK and the password box follow the importer selected in the list.
  void OnSelectionChanged();

  CJovLog log_;
  std::shared_ptr<CBrowserSetting> settings_;
  platform::ComPtr<IYolWatchFolderSetting> folder_;
  bool showPassword_;
  ImporterList listed_;
  platform::ComPtr<IYolImporter> current_;
  platform::ComPtr<IYolImporter> chosen_;
  QListWidget* importerList_;
  QCheckBox* subFolders_;
  QLabel* passwordLabel_;
  QLineEdit* password_;
  QPushButton* okButton_;
};
