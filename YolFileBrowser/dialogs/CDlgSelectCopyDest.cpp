/*
 * Restores the last copy choice, lets the user change it and turns it into a destination. The
 * constructor fills the preset and drive lists, whose items carry an index into presets_ or
 * driveList_, and ApplyKind enables just the controls of the chosen kind. On OK, Resolve fills the
 * result fields, the medium is checked, and only then are the settings written. A refusal at
 * either step leaves the dialog open, so Resolve may run several times.
 */
#include "YolFileBrowser/dialogs/CDlgSelectCopyDest.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "YolFileBrowser/dialogs/BrowserDialogStrings.h"
#include "YolWatchFolderSetting.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/text/Format.h"
#include "platform/ui/Handle.h"
#include "platform/ui/Services.h"

namespace {

// Returns the widget it names, so creation and naming fit in one member initialiser.
template <typename Widget>
Widget* Named(Widget* widget, const char* id) {
  widget->setObjectName(QString::fromLatin1(id));
  return widget;
}

// A null preset also gives null, so callers need to test only the result.
platform::ComPtr<IYolWatchFolderSetting> WatchFolderOf(IYolCatalogInfo* preset) {
  platform::ComPtr<IYolWatchFolderSetting> setting;
  if (preset) (void)preset->GetWatchFolderSetting(setting.ReleaseAndGetAddressOf());  // null without one
  return setting;
}

// Building a std::wstring from a null pointer is undefined, so null becomes an empty text.
std::wstring Text(const wchar_t* text) { return text ? text : L""; }

// "/media/usb/" becomes "/media/usb", while "/" alone is kept because nothing would be left of it.
std::wstring WithoutLastSlash(std::wstring root) {
  if (root.size() > 1 && root.back() == L'/') root.pop_back();
  return root;
}

}  // namespace

CDlgSelectCopyDest::CDlgSelectCopyDest(IJovLogWriter* log, IYolCatalogInfoManager* store,
                                       std::shared_ptr<CBrowserSetting> settings, CopyDestinationDrives drives)
    : log_(log),
      store_(store),
      settings_(std::move(settings)),
      drives_(std::move(drives)),
      kinds_(new QButtonGroup(this)),
      presetBox_(Named(new QComboBox(this), "1112")),
      folderEdit_(Named(new QLineEdit(this), "1102")),
      browseButton_(Named(new QPushButton(QStringLiteral("&Browse..."), this), "1037")),
      saveAsPresetBox_(Named(new QCheckBox(QStringLiteral("Save &the current folder as presets."), this), "1012")),
      driveBox_(Named(new QComboBox(this), "1057")) {
  setObjectName(QStringLiteral("379"));
  setWindowTitle(QStringLiteral("Select folder to copy"));
  auto* existing = Named(new QRadioButton(QStringLiteral("&Existing preset folder"), this), "1111");
  auto* specified = new QRadioButton(QStringLiteral("&Specified folder"), this);
  auto* removable = Named(new QRadioButton(QStringLiteral("Removable &media"), this), "1150");
  // The button ids are the Kind values, so checkedId gives a kind that can go straight to Resolve
  // and the settings.
  kinds_->addButton(existing, kExistingPreset);
  kinds_->addButton(specified, kSpecifiedFolder);
  kinds_->addButton(removable, kRemovableMedia);
  auto* ok = Named(new QPushButton(QStringLiteral("OK"), this), "1");
  auto* cancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "2");
  ok->setDefault(true);

  auto* grid = new QGridLayout(this);
  grid->addWidget(existing, 0, 0, 1, 2);
  grid->addWidget(presetBox_, 1, 0, 1, 2);
  grid->addWidget(specified, 2, 0, 1, 2);
  grid->addWidget(folderEdit_, 3, 0);
  grid->addWidget(browseButton_, 3, 1);
  grid->addWidget(saveAsPresetBox_, 4, 0, 1, 2);
  grid->addWidget(removable, 5, 0, 1, 2);
  grid->addWidget(driveBox_, 6, 0, 1, 2);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  grid->addLayout(buttons, 7, 0, 1, 2);
  setMinimumWidth(440);

  int kind = settings_->GetCopyDlgAction();
  folderEdit_->setText(QString::fromWCharArray(settings_->GetCopyDlgDstFolder()));
  saveAsPresetBox_->setChecked(settings_->GetCopyDlgNewCatalog() != 0);
  FillPresets();
  // A remembered kind may no longer be possible. With no presets, a saved kExistingPreset falls
  // back to the specified folder, the one kind that needs no list; the drives are treated alike
  // below.
  if (presetBox_->count() == 0) {
    if (kind == kExistingPreset) kind = kSpecifiedFolder;
    existing->setEnabled(false);
  }
  FillDrives();
  if (driveBox_->count() == 0) {
    if (kind == kRemovableMedia) kind = kSpecifiedFolder;
    removable->setEnabled(false);
  }
  ApplyKind(kind);
  adjustSize();

  // idClicked reports user clicks only, so the setChecked inside ApplyKind does not call it again.
  connect(kinds_, &QButtonGroup::idClicked, this, [this](int clicked) { ApplyKind(clicked); });
  connect(browseButton_, &QPushButton::clicked, this, [this] {
    const auto folder = platform::ui::CurrentServices().files->PickFolder(
        platform::ui::HandleOf(this), BrowserDialogString(kDialogStringCopyFolderPickerTitle),
        folderEdit_->text().toStdWString());
    // Without a picked folder the text in the edit stays as it was.
    if (folder) folderEdit_->setText(QString::fromStdWString(*folder));
  });
  connect(ok, &QPushButton::clicked, this, &CDlgSelectCopyDest::accept);
  connect(cancel, &QPushButton::clicked, this, &CDlgSelectCopyDest::reject);
}

int CDlgSelectCopyDest::DoModal() {
  return platform::ui::CurrentServices().modal->Run(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CDlgSelectCopyDest::FillPresets() {
  if (!store_) return;
  const std::wstring wanted = Text(settings_->GetCopyDlgCatalogName());
  const ULONG count = store_->GetUserCatalogInfoCount();
  for (ULONG i = 0; i < count; ++i) {
    platform::ComPtr<IYolCatalogInfo> preset;
    // A preset the store cannot hand out is left out; the others still serve.
    if (FAILED(store_->GetUserCatalogInfo(i, preset.ReleaseAndGetAddressOf())) || !preset) {
      log_.Error(L"preset %d cannot be read", static_cast<int>(i));
      continue;
    }
    const auto setting = WatchFolderOf(preset.Get());
    if (!setting) continue;
    const std::wstring name = Text(preset->GetCatalogName());
    // The item carries the preset's position in presets_, not its index in the store, because
    // skipped presets shift the two apart. If the second of three has no watch folder, the third
    // gets 1. The size is read before push_back, so it is the index the preset is about to take.
    presetBox_->addItem(QString::fromStdWString(name + L" - " + Text(setting->GetFolderPath())),
                        static_cast<int>(presets_.size()));
    presets_.push_back(preset);
    // With no match the box stays on its first item; of several presets with the remembered name
    // the last one wins.
    if (name == wanted) presetBox_->setCurrentIndex(presetBox_->count() - 1);
  }
}

void CDlgSelectCopyDest::FillDrives() {
  // Without a list function driveList_ stays empty, and the constructor then disables the
  // removable choice.
  if (drives_.list) drives_.list(log_.Get(), &driveList_);
  for (std::size_t i = 0; i < driveList_.size(); ++i) {
    const JOV_REMOVABLE_DRIVE_INFO& drive = *driveList_[i];
    const std::wstring root = WithoutLastSlash(drive.drive);
    std::wstring shown;
    // The product id is preferred, and the volume label is asked for only without one. A drive
    // "/media/usb/" with the product id "Stick" reads "/media/usb - Stick".
    if (!drive.productId.empty()) {
      shown = root.empty() ? drive.productId : platform::FormatWide(L"%s - %s", root.c_str(), drive.productId.c_str());
    } else if (const auto label = drives_.volumeLabel ? drives_.volumeLabel(drive.drive) : std::nullopt) {
      shown = platform::FormatWide(L"%s - %s", root.c_str(), label->c_str());
    }
    driveBox_->addItem(QString::fromStdWString(shown), static_cast<int>(i));
  }
  if (driveBox_->count() > 0) driveBox_->setCurrentIndex(0);
}

void CDlgSelectCopyDest::ApplyKind(int kind) {
  // The kind comes from the settings as a plain number, so a value such as 7 is treated as the
  // specified folder, which also keeps button(kind) from returning null.
  if (kind != kExistingPreset && kind != kRemovableMedia) kind = kSpecifiedFolder;
  kinds_->button(kind)->setChecked(true);
  presetBox_->setEnabled(kind == kExistingPreset);
  folderEdit_->setEnabled(kind == kSpecifiedFolder);
  browseButton_->setEnabled(kind == kSpecifiedFolder);
  saveAsPresetBox_->setEnabled(kind == kSpecifiedFolder);
  driveBox_->setEnabled(kind == kRemovableMedia);
}

// The pointer is borrowed from presets_, which keeps the preset alive. The box's selection counts
// even when another kind is chosen, which accept uses to remember it.
IYolCatalogInfo* CDlgSelectCopyDest::SelectedPreset() const {
  if (presetBox_->currentIndex() < 0) return nullptr;
  return presets_[static_cast<std::size_t>(presetBox_->currentData().toInt())].Get();
}

bool CDlgSelectCopyDest::Resolve(int kind) {
  // Leftovers of a refused attempt must go. If a preset was resolved, its medium refused and a
  // folder then typed, the preset's name would otherwise still be reported. The folder needs no
  // clearing, since each successful path sets it.
  destinationPresetName_.clear();
  importerId_ = GUID{};
  saveAsPreset_ = 0;
  if (kind == kExistingPreset) {
    IYolCatalogInfo* preset = SelectedPreset();
    // An empty preset box gives null here and returns before preset is dereferenced.
    const auto setting = WatchFolderOf(preset);
    if (!setting) return false;
    destinationPresetName_ = Text(preset->GetCatalogName());
    destinationFolder_ = Text(setting->GetFolderPath());
    // A preset without an importer keeps the cleared id.
    if (const GUID* importer = setting->GetImporterGuid()) importerId_ = *importer;
    return true;
  }
  if (kind == kRemovableMedia) {
    if (driveBox_->currentIndex() < 0) return false;
    // The root is used as the drive list gives it; the slash is removed only for display.
    destinationFolder_ = driveList_[static_cast<std::size_t>(driveBox_->currentData().toInt())]->drive;
    return true;
  }
  destinationFolder_ = folderEdit_->text().toStdWString();
  // The empty test must come first, because front on an empty string is undefined. "clips/out" is
  // refused and "/clips/out" passes; whether the folder exists is not tested here.
  if (destinationFolder_.empty() || destinationFolder_.front() != L'/') {
    const std::wstring text = BrowserDialogString(kDialogStringFullPathNeeded);
    log_.Error(L"%s", text.c_str());
    ShowCenteredMessageBox(platform::ui::HandleOf(this), text, BrowserDialogString(kDialogStringError),
                           MB_OK | MB_ICONERROR);
    return false;
  }
  // Read only on this path, so a box left ticked has no effect when a preset or a drive is chosen.
  saveAsPreset_ = saveAsPresetBox_->isChecked() ? 1 : 0;
  return true;
}

void CDlgSelectCopyDest::accept() {
  const int kind = kinds_->checkedId();
  if (!Resolve(kind)) return;
  // These defaults let the destination through when no check function was given.
  int isOptical = 0;
  int writable = 1;
  if (drives_.checkWritable)
    drives_.checkWritable(log_.Get(), platform::ui::HandleOf(this), destinationFolder_.c_str(), &isOptical, &writable);
  // The drive library has already told the user why the medium cannot be used.
  if (isOptical && !writable) return;

  IYolCatalogInfo* preset = SelectedPreset();
  // All four controls are remembered, not just those of the chosen kind, so a folder typed earlier
  // returns even after a copy to a drive.
  settings_->SetCopyDlgAction(kind);
  settings_->SetCopyDlgDstFolder(folderEdit_->text().toStdWString().c_str());
  settings_->SetCopyDlgCatalogName(preset ? preset->GetCatalogName() : L"");
  settings_->SetCopyDlgNewCatalog(saveAsPresetBox_->isChecked() ? 1 : 0);
  QDialog::accept();
}
