/*
 * Lets the user pick an importer for a removable drive and writes the choice into the folder
 * setting passed in. The constructor fills the list and preselects a row, OnSelectionChanged keeps
 * current_, the OK button and the password field in step with the selection, and accept copies the
 * values to the folder. Only when the folder took them does the dialog close as accepted, with
 * chosen_ holding the importer.
 */
#include "YolFileBrowser/presetpanel/CDlgRemovableImport.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "platform/ui/MessageBox.h"

namespace {

constexpr INT kHiddenImporterFlag = 0x1;
constexpr INT kTakesPasswordFlag = 0x2;

template <typename Widget>
Widget* Named(Widget* widget, UINT id) {
  widget->setObjectName(QString::number(id));
  return widget;
}

GUID ImporterIdOf(IYolWatchFolderSetting* folder) {
  const GUID* id = folder ? folder->GetImporterGuid() : nullptr;
  return id ? *id : GUID{};
}

// A null importer gives a zeroed description: null names and no flags, so callers have to check
// the name before using it as text.
IMPORTER_DESC DescOf(IYolImporter* importer) {
  IMPORTER_DESC desc{};
  if (importer) (void)importer->GetImporterDesc(&desc);  // empty when refused
  return desc;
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
      listed_(importers),
      importerList_(Named(new QListWidget(this), 1052)),
      subFolders_(Named(new QCheckBox(QStringLiteral("Include subfolders in search."), this), 1012)),
      passwordLabel_(Named(new QLabel(QStringLiteral("Encryption password"), this), 1294)),
      password_(Named(new QLineEdit(this), 1291)),
      okButton_(Named(new QPushButton(QStringLiteral("OK"), this), IDOK)) {
  setObjectName(QString::number(kTemplateId));
  setWindowTitle(QStringLiteral("Select the viewing style of removable disk"));
  importerList_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Subfolders are included unless a folder is given that says otherwise.
  subFolders_->setChecked(!folder_ || folder_->GetSearchSubFolder() != 0);
  password_->setEchoMode(QLineEdit::Password);
  if (folder_ && folder_->GetUserEncryptionPassword())
    password_->setText(QString::fromWCharArray(folder_->GetUserEncryptionPassword()));

  auto* cancel = Named(new QPushButton(QStringLiteral("Cancel"), this), IDCANCEL);
  okButton_->setDefault(true);
  auto* grid = new QGridLayout(this);
  grid->addWidget(importerList_, 0, 0, 1, 2);
  grid->addWidget(subFolders_, 1, 0, 1, 2);
  grid->addWidget(passwordLabel_, 2, 0);
  grid->addWidget(password_, 2, 1);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(okButton_);
  buttons->addWidget(cancel);
  grid->addLayout(buttons, 3, 0, 1, 2);
  // Without the password its row collapses: the buttons move up and the dialog shrinks.
  passwordLabel_->setVisible(showPassword);
  password_->setVisible(showPassword);

  // The list is filled before its signal is connected, so the preselection made there notifies
  // nobody; the direct call of OnSelectionChanged below sets current_ and the button states for
  // it.
  FillImporters();
  connect(importerList_, &QListWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
  connect(okButton_, &QPushButton::clicked, this, &CDlgRemovableImport::accept);
  connect(cancel, &QPushButton::clicked, this, &CDlgRemovableImport::reject);
  OnSelectionChanged();
  adjustSize();
}

// Preselects the folder's own importer, else the last used one from the settings, else the first
// row. An importer that is hidden or no longer listed also falls back to the first row.
void CDlgRemovableImport::FillImporters() {
  GUID wanted = ImporterIdOf(folder_.Get());
  if (wanted == GUID{} && settings_) wanted = settings_->GetLastUseImporter();
  int selected = 0;
  for (std::size_t i = 0; i < listed_.size(); ++i) {
    const IMPORTER_DESC desc = DescOf(listed_[i].Get());
    if (desc.flags & kHiddenImporterFlag) continue;
    const wchar_t* shown = desc.localizedName && *desc.localizedName ? desc.localizedName : desc.name;
    auto* item = new QListWidgetItem(QString::fromWCharArray(shown ? shown : L""), importerList_);
    // Rows and indexes drift apart once a hidden importer is skipped, so the item keeps its index
    // in listed_: with the second of three hidden, the third sits in row 1 but stores 2.
    item->setData(Qt::UserRole, static_cast<qulonglong>(i));
    if (desc.id == wanted) selected = importerList_->count() - 1;
  }
  if (importerList_->count() > 0) importerList_->setCurrentRow(selected);
}

// Clearing the selection leaves current_ at the last importer; the disabled OK button is what
// keeps accept from using it.
void CDlgRemovableImport::OnSelectionChanged() {
  const QList<QListWidgetItem*> picked = importerList_->selectedItems();
  okButton_->setEnabled(!picked.isEmpty());
  if (!picked.isEmpty()) current_ = listed_[picked.front()->data(Qt::UserRole).toULongLong()];
  password_->setEnabled(!picked.isEmpty() && (DescOf(current_.Get()).flags & kTakesPasswordFlag) != 0);
}

void CDlgRemovableImport::accept() {
  if (!okButton_->isEnabled() || !current_ || !folder_) return;
  chosen_ = current_;
  const IMPORTER_DESC desc = DescOf(chosen_.Get());
  // The first failure skips the later steps that depend on hr, while the subfolder choice is
  // written regardless. With the password row hidden, the password already in the folder is left
  // untouched.
  HRESULT hr = folder_->SetImporterName(desc.name);
  if (SUCCEEDED(hr)) hr = folder_->SetImporterGuid(&desc.id);
  folder_->SetSearchSubFolder(subFolders_->isChecked() ? 1 : 0);
  if (SUCCEEDED(hr) && showPassword_) hr = folder_->SetUserEncryptionPassword(password_->text().toStdWString().c_str());
  // The dialog stays open rather than hand back a folder it could not fill.
  if (FAILED(hr)) {
    log_.Error(L"removable catalog setting not filled : %08x", static_cast<unsigned>(hr));
    // Reset so that chosen_ does not name an importer while the dialog is still open after a
    // failure.
    chosen_.Reset();
    return;
  }
  // The last used importer is the preset dialog's to remember, not this one's.
  log_.Info(L"removable catalog update. check sub folder : %d, importer : %s", subFolders_->isChecked() ? 1 : 0,
            desc.name ? desc.name : L"");
  QDialog::accept();
}
