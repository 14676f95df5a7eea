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
#include "common/JovLog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class CDlgRemovableImport final : public QDialog {
 public:
  static constexpr UINT kTemplateId = 475;

  CDlgRemovableImport(IJovLogWriter* log, std::shared_ptr<CBrowserSetting> settings, bool showPassword,
                      IYolWatchFolderSetting* folder, const ImporterList& importers, QWidget* parent = nullptr);

  // The importer chosen with OK; null before.
  IYolImporter* ChosenImporter() const { return chosen_.Get(); }

  QComboBox* ImporterBox() const { return importerBox_; }
  QCheckBox* SubFolderBox() const { return subFolders_; }
  QLineEdit* PasswordBox() const { return password_; }

  void accept() override;

 private:
  CJovLog log_;
  std::shared_ptr<CBrowserSetting> settings_;
  platform::ComPtr<IYolWatchFolderSetting> folder_;
  bool showPassword_;
  ImporterList listed_;
  platform::ComPtr<IYolImporter> chosen_;
  QComboBox* importerBox_;
  QCheckBox* subFolders_;
  QLineEdit* password_;
};
