#include "YolFileBrowser/dialogs/CDlgAddCatalog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "YolFileBrowser/dialogs/BrowserDialogStrings.h"
#include "YolFileBrowser/dialogs/PresetFolderCheck.h"
#include "common/files/FileAccess.h"
#include "common/files/NetworkPaths.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Services.h"

namespace {

// QLineEdit counts in UTF-16 units, so a character outside the basic plane uses up two of the
// hundred.
constexpr int kNameLimit = 100;
// Bits of IMPORTER_DESC::flags, each tested on its own: flags of 3 would mean an importer that is
// kept out of the list and also takes a password.
constexpr INT kImporterHidden = 1;
constexpr INT kImporterTakesPassword = 2;
// Windows allows none of these in a file name; NameAccepted refuses a name that holds even one.
const wchar_t kForbiddenNameCharacters[] = L"\\/:*?\"<>|";

// Sets the numeric id as the object name, so 1146 becomes "1146" and IDOK becomes "1". Hands back
// the same pointer with its own type, so a call can wrap a new expression inside the initializer
// list.
template <typename Widget>
Widget* Named(Widget* widget, UINT id) {
  widget->setObjectName(QString::number(id));
  return widget;
}

IMPORTER_DESC DescOf(IYolImporter* importer) {
  IMPORTER_DESC desc{};
  if (importer) (void)importer->GetImporterDesc(&desc);  // empty when refused
  return desc;
}

std::wstring Text(const QLineEdit* edit) { return edit->text().toStdWString(); }

}  // namespace

// The widgets are children of the dialog and are deleted with it; the raw pointers kept as members
// own nothing. A null presetName gives an empty givenName_, which NameAccepted later compares with
// the typed name.
CDlgAddCatalog::CDlgAddCatalog(IJovLogWriter* log, std::shared_ptr<CBrowserSetting> settings, BOOL addMode,
                               BOOL showCredentials, BOOL showEncryptionPassword, BOOL showAnalysisPlugin,
                               const std::wstring* presetName, IYolWatchFolderSetting* setting,
                               const std::vector<IYolImporter*>& importers, IYolCatalogInfoManager* store,
                               MountTable mounts)
    : log_(log),
      settings_(std::move(settings)),
      setting_(setting),
      store_(store),
      addMode_(addMode != FALSE),
      showCredentials_(showCredentials != FALSE),
      givenName_(presetName ? *presetName : std::wstring()),
      mounts_(std::move(mounts)),
      nameEdit_(Named(new QLineEdit(this), 1146)),
      folderEdit_(Named(new QLineEdit(this), 1102)),
      userEdit_(Named(new QLineEdit(this), 1270)),
      passwordEdit_(Named(new QLineEdit(this), 1271)),
      subFolders_(Named(new QCheckBox(QStringLiteral("Include subfolders in search"), this), 1012)),
      importerBox_(Named(new QComboBox(this), 323)),
      importerDescription_(Named(new QLabel(this), 1230)),
      encryptionEdit_(Named(new QLineEdit(this), 1291)),
      analysisBox_(Named(new QComboBox(this), 1257)),
      analysisDescription_(Named(new QLabel(this), 1231)),
      okButton_(Named(new QPushButton(QStringLiteral("OK"), this), IDOK)) {
  // Null entries are dropped, so an index into importers_ may differ from the caller's, and later
  // code can call through an entry without checking it.
  for (IYolImporter* importer : importers)
    if (importer) importers_.emplace_back(importer);
  setObjectName(QStringLiteral("477"));
  setWindowTitle(QStringLiteral("Adding and editing a preset"));
  passwordEdit_->setEchoMode(QLineEdit::Password);
  encryptionEdit_->setEchoMode(QLineEdit::Password);
  importerDescription_->setWordWrap(true);
  analysisDescription_->setWordWrap(true);
  auto* browse = Named(new QPushButton(QStringLiteral("Browse..."), this), 1037);
  auto* connectButton = Named(new QPushButton(QStringLiteral("Connect"), this), 1197);
  auto* cancel = Named(new QPushButton(QStringLiteral("Cancel"), this), IDCANCEL);
  okButton_->setDefault(true);

  auto* grid = new QGridLayout(this);
  // Moves on only with the last widget of a line, so a label and its field share one row number. A
  // field with no button beside it spans columns 1 and 2.
  int row = 0;
  grid->addWidget(new QLabel(QStringLiteral("Preset name"), this), row, 0);
  grid->addWidget(nameEdit_, row++, 1, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Search folder"), this), row, 0);
  grid->addWidget(folderEdit_, row, 1);
  grid->addWidget(browse, row++, 2);
  // Fields are grouped with their labels so that one loop below shows or hides the whole block. A
  // hidden field still holds the value loaded from the setting, and accept writes that value back.
  QWidget* credentials[] = {Named(new QLabel(QStringLiteral("Username"), this), 1292), userEdit_,
                            Named(new QLabel(QStringLiteral("Password"), this), 1293), passwordEdit_, connectButton};
  grid->addWidget(credentials[0], row, 0);
  grid->addWidget(userEdit_, row++, 1, 1, 2);
  grid->addWidget(credentials[2], row, 0);
  grid->addWidget(passwordEdit_, row, 1);
  grid->addWidget(connectButton, row++, 2);
  grid->addWidget(subFolders_, row++, 0, 1, 3);
  grid->addWidget(Named(new QLabel(QStringLiteral("Preset for loading clip"), this), 1145), row, 0);
  grid->addWidget(importerBox_, row++, 1, 1, 2);
  grid->addWidget(importerDescription_, row++, 1, 1, 2);
  QWidget* encryption[] = {Named(new QLabel(QStringLiteral("Encryption password"), this), 1294), encryptionEdit_};
  grid->addWidget(encryption[0], row, 0);
  grid->addWidget(encryptionEdit_, row++, 1, 1, 2);
  QWidget* analysis[] = {Named(new QLabel(QStringLiteral("Analysis Plugin"), this), 1304), analysisBox_,
                         analysisDescription_};
  grid->addWidget(analysis[0], row, 0);
  grid->addWidget(analysisBox_, row++, 1, 1, 2);
  grid->addWidget(analysisDescription_, row++, 1, 1, 2);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(okButton_);
  buttons->addWidget(cancel);
  grid->addLayout(buttons, row, 0, 1, 3);

  // The rows a product does not offer are left out and the dialog closes up.
  for (QWidget* widget : credentials) widget->setVisible(showCredentials_);
  for (QWidget* widget : encryption) widget->setVisible(showEncryptionPassword != FALSE);
  for (QWidget* widget : analysis) widget->setVisible(showAnalysisPlugin != FALSE);

  // The limit also applies to text set by code: a given name of 120 characters would show its
  // first 100.
  nameEdit_->setMaxLength(kNameLimit);
  nameEdit_->setText(QString::fromStdWString(givenName_));
  if (setting_) {
    // fromWCharArray reads up to the terminator and cannot take a null pointer, so a null text
    // becomes an empty one.
    const wchar_t* folder = setting_->GetFolderPath();
    folderEdit_->setText(QString::fromWCharArray(folder ? folder : L""));
    LPCWSTR user = nullptr;
    LPCWSTR password = nullptr;
    if (SUCCEEDED(setting_->GetUserNamePassword(&user, &password))) {
      userEdit_->setText(QString::fromWCharArray(user ? user : L""));
      passwordEdit_->setText(QString::fromWCharArray(password ? password : L""));
    }
    subFolders_->setChecked(setting_->GetSearchSubFolder() != 0);
    const wchar_t* encryptionPassword = setting_->GetUserEncryptionPassword();
    encryptionEdit_->setText(QString::fromWCharArray(encryptionPassword ? encryptionPassword : L""));
  }
  // UpdateOkButton asks for the selected importer, so the importer list has to be filled before it
  // runs.
  FillImporters();
  UpdateOkButton();
  FillAnalysisPlugins();
  // adjustSize picks a new width and height, so the fitting done during the two fill steps no
  // longer counts and is repeated.
  adjustSize();
  FitHeightToDescriptions();

  connect(nameEdit_, &QLineEdit::textChanged, this, [this] { UpdateOkButton(); });
  connect(folderEdit_, &QLineEdit::textChanged, this, [this] { UpdateOkButton(); });
  // Waits for the end of editing, since listing the folder on each keystroke would read half-typed
  // paths from the disk or network.
  connect(folderEdit_, &QLineEdit::editingFinished, this, [this] { ChooseImporterForFolder(); });
  connect(importerBox_, &QComboBox::currentIndexChanged, this, [this] { OnImporterChanged(); });
  connect(analysisBox_, &QComboBox::currentIndexChanged, this, [this] { OnAnalysisPluginChanged(); });
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
  connect(connectButton, &QPushButton::clicked, this, [this] { OnConnect(); });
  connect(okButton_, &QPushButton::clicked, this, &CDlgAddCatalog::accept);
  connect(cancel, &QPushButton::clicked, this, &CDlgAddCatalog::reject);
}

// Any result other than Accepted, such as closing the window, counts as IDCANCEL.
int CDlgAddCatalog::DoModal() {
  return platform::ui::CurrentServices().modal->Run(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}

// Preselects the setting's importer or, where the setting names none, the one used last. If that
// importer is hidden or not in the list, the first row is selected.
void CDlgAddCatalog::FillImporters() {
  GUID wanted{};
  if (setting_ && setting_->GetImporterGuid()) wanted = *setting_->GetImporterGuid();
  if (wanted == GUID{} && settings_) wanted = settings_->GetLastUseImporter();
  int selected = 0;
  for (std::size_t i = 0; i < importers_.size(); ++i) {
    const IMPORTER_DESC desc = DescOf(importers_[i].Get());
    // With importer 0 hidden and 1 and 2 shown, row 0 carries index 1 and row 1 carries index 2;
    // the row number alone would pick the wrong importer.
    if (desc.flags & kImporterHidden) continue;
    const wchar_t* text = desc.localizedName && *desc.localizedName ? desc.localizedName : desc.name;
    importerBox_->addItem(QString::fromWCharArray(text ? text : L""), static_cast<qulonglong>(i));
    if (desc.id == wanted) selected = importerBox_->count() - 1;
  }
  if (importerBox_->count() > 0) importerBox_->setCurrentIndex(selected);
  // Called by hand because the change signal is not connected yet when the constructor gets here.
  OnImporterChanged();
}

// An empty combo box has the current index -1, which gives null here; UpdateOkButton and accept
// rely on that.
IYolImporter* CDlgAddCatalog::SelectedImporter() const {
  if (importerBox_->currentIndex() < 0) return nullptr;
  return importers_[importerBox_->currentData().toULongLong()].Get();
}

// With no importer selected the description is empty and the password field disabled. Disabling
// does not clear the field, so its text is back in use after switching to an importer that takes a
// password.
void CDlgAddCatalog::OnImporterChanged() {
  const IMPORTER_DESC desc = DescOf(SelectedImporter());
  importerDescription_->setText(QString::fromWCharArray(desc.description ? desc.description : L""));
  encryptionEdit_->setEnabled((desc.flags & kImporterTakesPassword) != 0);
  FitHeightToDescriptions();
}

void CDlgAddCatalog::FillAnalysisPlugins() {
  EnumAnalysisPlugins(log_.Get(), analysisPlugins_);
  // -1 stands for no plug-in. The other rows hold an index of 0 or more, so the sign alone tells
  // them apart.
  analysisBox_->addItem(QString::fromStdWString(BrowserDialogString(kDialogStringNotSpecified)), -1);
  const QString wanted =
      QString::fromWCharArray(setting_ && setting_->GetAnalysisPluginName() ? setting_->GetAnalysisPluginName() : L"");
  // Row 0, the "not specified" entry, stays selected when the setting names no plug-in or one that
  // is not listed.
  int selected = 0;
  for (std::size_t i = 0; i < analysisPlugins_.size(); ++i) {
    const ANALYSIS_PLUGIN_INFO& plugin = *analysisPlugins_[i];
    // PluginName is what gets matched and saved, so an entry without it could not be stored;
    // DisplayName is only shown.
    if (plugin.PluginName.empty()) continue;
    const std::wstring& shown = plugin.DisplayName.empty() ? plugin.PluginName : plugin.DisplayName;
    analysisBox_->addItem(QString::fromStdWString(shown), static_cast<int>(i));
    if (QString::fromStdWString(plugin.PluginName).compare(wanted, Qt::CaseInsensitive) == 0)
      selected = analysisBox_->count() - 1;
  }
  analysisBox_->setCurrentIndex(selected);
  OnAnalysisPluginChanged();
}

void CDlgAddCatalog::OnAnalysisPluginChanged() {
  const int plugin = analysisBox_->currentData().toInt();
  analysisDescription_->setText(
      plugin < 0 ? QString()
                 : QString::fromStdWString(analysisPlugins_[static_cast<std::size_t>(plugin)]->Description));
  FitHeightToDescriptions();
}

// Only ever grows the dialog: at a height of 300, a need of 340 resizes it to 340, while a need of
// 260 leaves it at 300. A layout whose height does not depend on its width reports -1, which
// changes nothing.
void CDlgAddCatalog::FitHeightToDescriptions() {
  // The layout's least size leaves the wrapped lines out; only the height
  // for the dialog's width counts them.
  layout()->activate();
  const int needed = heightForWidth(width());
  if (needed > height()) resize(width(), needed);
}

// Runs on edits of the name and the folder. A change of importer need not call it, since a
// selected row has a non-null importer behind it.
void CDlgAddCatalog::UpdateOkButton() {
  // Without an importer there would be nothing to read the clips with.
  okButton_->setEnabled(!nameEdit_->text().isEmpty() && !folderEdit_->text().isEmpty() && SelectedImporter());
}

void CDlgAddCatalog::OnBrowse() {
  const auto folder = platform::ui::CurrentServices().files->PickFolder(
      Handle(), BrowserDialogString(kDialogStringFolderPickerTitle), Text(folderEdit_));
  if (!folder) return;
  // setText enables or disables OK through textChanged but does not emit editingFinished, so the
  // importer choice is started separately.
  folderEdit_->setText(QString::fromStdWString(*folder));
  ChooseImporterForFolder();
}

// Importers are tried in list order and the first match wins, even if a later importer would take
// an earlier file. A preset being edited keeps its importer, and a folder that cannot be listed
// changes nothing.
void CDlgAddCatalog::ChooseImporterForFolder() {
  // A folder of many recordings tells by its first entries.
  constexpr std::size_t kEntriesLooked = 1000;
  if (!addMode_) return;
  std::vector<FolderEntryFacts> entries;
  if (ListFolder(Text(folderEdit_), entries) != 0) return;
  // Bounds the name tests, not the listing: 2500 entries and 5 importers need at most 5000 tests
  // instead of 12500.
  if (entries.size() > kEntriesLooked) entries.resize(kEntriesLooked);
  for (int row = 0; row < importerBox_->count(); ++row) {
    // The file name test is an interface of its own. An importer without it is passed over here
    // but can still be chosen by hand.
    const auto names =
        platform::QueryAs<IYolImporterFileNames>(importers_[importerBox_->itemData(row).toULongLong()].Get());
    if (!names) continue;
    for (const FolderEntryFacts& entry : entries)
      if (!entry.facts.folder && names->TakesFileName(entry.name.c_str())) {
        // A row that differs from the current one fires currentIndexChanged, and OnImporterChanged
        // then updates the description and the password field.
        importerBox_->setCurrentIndex(row);
        return;
      }
  }
}

// Puts the error in brackets on a line below the text. Trailing line breaks go first, so "Access
// denied\r\n" ends up as "(Access denied)" with the bracket on the same line; an empty error
// leaves the text alone.
std::wstring CDlgAddCatalog::WithError(const std::wstring& text, const FolderCheckResult& result) {
  std::wstring error = result.error;
  while (!error.empty() && (error.back() == L'\r' || error.back() == L'\n')) error.pop_back();
  return error.empty() ? text : text + L"\r\n(" + error + L")";
}

// Returns the id of the pressed button, which matters only for the yes/no questions; notices use
// it too and ignore the result.
int CDlgAddCatalog::Ask(const std::wstring& text, UINT style) {
  return ShowCenteredMessageBox(Handle(), text, BrowserDialogString(kDialogStringConfirm), style);
}

// Tests what the fields hold at this moment and neither writes the setting nor changes the form.
// The log gets a fixed mask in place of the password.
void CDlgAddCatalog::OnConnect() {
  const std::wstring folder = Text(folderEdit_);
  const std::wstring user = Text(userEdit_);
  log_.Info(L"network share folder test : %s, username : %s, password : xxxxxx", folder.c_str(), user.c_str());
  const FolderCheckResult result =
      CheckPresetFolder(log_, folder, user, Text(passwordEdit_), showCredentials_, mounts_);
  if (!result.ok) {
    log_.Info(L"test failed");
    log_.Info(L"%s", result.error.c_str());
    ShowCenteredMessageBox(Handle(), WithError(BrowserDialogString(kDialogStringConnectionFailed), result),
                           BrowserDialogString(kDialogStringError), MB_OK | MB_ICONERROR);
    return;
  }
  log_.Info(L"test succeeded");
  Ask(BrowserDialogString(kDialogStringConnectionSucceeded), MB_OK | MB_ICONINFORMATION);
}

// Logs and shows the reason itself, so accept only has to return on false.
bool CDlgAddCatalog::NameAccepted(const std::wstring& name) {
  auto refuse = [&](UINT id) {
    const std::wstring text = BrowserDialogString(id);
    log_.Error(L"%s", text.c_str());
    Ask(text, MB_OK | MB_ICONERROR);
    return false;
  };
  if (name.find_first_of(kForbiddenNameCharacters) != std::wstring::npos) return refuse(kDialogStringInvalidPresetName);
  // A preset edited under its unchanged name skips the lookup, which would otherwise find that
  // same preset and refuse it.
  if (addMode_ || name != givenName_) {
    BOOL exists = FALSE;
    // A lookup that failed says nothing about the name.
    if (!store_ || FAILED(store_->IsCatalogNameExistsIgnoreCase(name.c_str(), &exists)))
      return refuse(kDialogStringPresetStoreUnreadable);
    if (exists) return refuse(kDialogStringPresetExists);
  }
  return true;
}

// A failed check is a question, not a refusal: the user may register a folder that cannot be
// reached now. folder is passed by reference because a network store can replace it with its UNC
// form, which the caller then saves.
bool CDlgAddCatalog::FolderAccepted(std::wstring& folder, const std::wstring& userName, const std::wstring& password) {
  log_.Info(L"confirm before folder registration. folder : %s, username : %s, password : xxxxxx", folder.c_str(),
            userName.c_str());
  const FolderCheckResult result = CheckPresetFolder(log_, folder, userName, password, showCredentials_, mounts_);
  // The second button, No, is the default, so pressing Enter without reading does not accept a
  // doubtful folder.
  const UINT question = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
  if (!result.ok) {
    log_.Info(L"test failed");
    const std::wstring text = WithError(BrowserDialogString(kDialogStringFolderMissingContinue), result);
    log_.Info(L"%s", text.c_str());
    if (Ask(text, question) != IDYES) {
      log_.Info(L"operation cancelled");
      return false;
    }
  } else {
    log_.Info(L"test succeeded");
  }
  GUID storeClass{};
  if (store_ && SUCCEEDED(store_->GetCatalogInfoManagerClsId(&storeClass)) &&
      storeClass == CLSID_YolNetworkCatalogInfoManager) {
    // A drive letter is mapped per machine and user, so the share path is stored in its place.
    // What is still not a UNC path after this, such as a folder on a local disk, needs the user's
    // consent.
    if (IsRemoteDrivePath(folder, mounts_)) folder = GetUncPath(folder, mounts_);
    log_.Info(L"catalog manager is network. path : %s", folder.c_str());
    if (!IsUncPath(folder)) {
      const std::wstring text = BrowserDialogString(kDialogStringLocalFolderForNetwork);
      log_.Info(L"%s", text.c_str());
      if (Ask(text, question) != IDYES) {
        log_.Info(L"operation cancelled");
        return false;
      }
    }
  }
  log_.Info(L"condition ok");
  return true;
}

void CDlgAddCatalog::accept() {
  IYolImporter* importer = SelectedImporter();
  if (!importer || !okButton_->isEnabled()) return;
  const std::wstring name = Text(nameEdit_);
  if (!NameAccepted(name)) return;
  std::wstring folder = Text(folderEdit_);
  const std::wstring user = Text(userEdit_);
  const std::wstring password = Text(passwordEdit_);
  if (!FolderAccepted(folder, user, password)) return;
  acceptedName_ = name;

  const IMPORTER_DESC desc = DescOf(importer);
  const int plugin = analysisBox_->currentData().toInt();
  HRESULT hr = setting_->SetImporterName(desc.name ? desc.name : L"");
  if (SUCCEEDED(hr)) hr = setting_->SetImporterGuid(&desc.id);
  if (SUCCEEDED(hr)) hr = setting_->SetFolderPath(folder.c_str());
  if (SUCCEEDED(hr)) hr = setting_->SetUserNamePassword(user.c_str(), password.c_str());
  setting_->SetSearchSubFolder(subFolders_->isChecked() ? 1 : 0);
  if (SUCCEEDED(hr)) hr = setting_->SetUserEncryptionPassword(Text(encryptionEdit_).c_str());
  if (SUCCEEDED(hr))
    hr = setting_->SetAnalysisPluginName(
        plugin < 0 ? L"" : analysisPlugins_[static_cast<std::size_t>(plugin)]->PluginName.c_str());
  // The dialog stays open rather than hand back a setting it could not fill.
  if (FAILED(hr)) {
    log_.Error(L"catalog setting not filled : %08x", static_cast<unsigned>(hr));
    return;
  }
  log_.Info(
      L"catalog update. catalog name : %s, folder path : %s, user name : %s, check sub folder : %d, importer : %s",
      name.c_str(), folder.c_str(), user.c_str(), subFolders_->isChecked() ? 1 : 0, desc.name ? desc.name : L"");
  if (settings_) settings_->SetLastUseImporter(desc.id);
  QDialog::accept();
}
