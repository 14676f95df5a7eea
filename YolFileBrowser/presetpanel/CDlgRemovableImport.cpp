#include "YolFileBrowser/presetpanel/CDlgRemovableImport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr INT kHiddenImporterFlag = 0x1;

GUID ImporterIdOf(IYolWatchFolderSetting* folder) {
  const GUID* id = folder ? folder->GetImporterGuid() : nullptr;
  return id ? *id : GUID{};
}

}  // namespace

CDlgRemovableImport::CDlgRemovableImport(IJovLogWriter* log, std::shared_ptr<CBrowserSetting> settings,
                                         bool showPassword, IYolWatchFolderSetting* folder,
                                         const ImporterList& importers, QWidget* parent)
    : QDialog(parent),
      log_(log),
      settings_(std::move(settings)),
      folder_(folder),
      showPassword_(showPassword),
      importerBox_(new QComboBox(this)),
      subFolders_(new QCheckBox(QStringLiteral("Include subfolders"), this)),
      password_(new QLineEdit(this)) {
  setObjectName(QString::number(kTemplateId));
  setWindowTitle(QStringLiteral("Removable drive"));
  GUID wanted = ImporterIdOf(folder);
  if (wanted == GUID{} && settings_) wanted = settings_->GetLastUseImporter();
  for (const auto& importer : importers) {
    IMPORTER_DESC desc{};
    if (FAILED(importer->GetImporterDesc(&desc)) || (desc.flags & kHiddenImporterFlag)) continue;
    const wchar_t* shown = desc.localizedName && *desc.localizedName ? desc.localizedName : desc.name;
    importerBox_->addItem(QString::fromWCharArray(shown ? shown : L""));
    listed_.push_back(importer);
    if (desc.id == wanted) importerBox_->setCurrentIndex(importerBox_->count() - 1);
  }
  subFolders_->setChecked(!folder_ || folder_->GetSearchSubFolder() != 0);
  password_->setEchoMode(QLineEdit::Password);
  if (folder_ && folder_->GetUserEncryptionPassword())
    password_->setText(QString::fromWCharArray(folder_->GetUserEncryptionPassword()));

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Importer"), importerBox_);
  form->addRow(QString(), subFolders_);
  auto* passwordLabel = new QLabel(QStringLiteral("Encryption password"), this);
  form->addRow(passwordLabel, password_);
  passwordLabel->setVisible(showPassword);
  password_->setVisible(showPassword);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

void CDlgRemovableImport::accept() {
  const int index = importerBox_->currentIndex();
  if (index < 0 || static_cast<size_t>(index) >= listed_.size() || !folder_) return;
  chosen_ = listed_[static_cast<size_t>(index)];
  IMPORTER_DESC desc{};
  if (FAILED(chosen_->GetImporterDesc(&desc))) return;
  folder_->SetImporterName(desc.name);
  folder_->SetImporterGuid(&desc.id);
  folder_->SetSearchSubFolder(subFolders_->isChecked() ? 1 : 0);
  if (showPassword_) folder_->SetUserEncryptionPassword(password_->text().toStdWString().c_str());
  // The last used importer is the preset dialog's to remember, not this one's.
  log_.Info(L"removable catalog update. check sub folder : %d, importer : %s", subFolders_->isChecked() ? 1 : 0,
            desc.name ? desc.name : L"");
  QDialog::accept();
}
