// The preset page's commands: add, edit, delete and sort.

#include <QComboBox>
#include <QDateTime>
#include <QListWidget>
#include <QPushButton>

#include "YolFileBrowser/dialogs/CDlgAddCatalog.h"
#include "YolFileBrowser/optionpages/CPropCatalog.h"
#include "YolFileBrowser/optionpages/CPropCatalogSort.h"
#include "YolFileBrowser/store/CCatalogInfo.h"
#include "YolFileBrowser/store/CWatchFolderSetting.h"
#include "platform/ui/Services.h"

namespace {

constexpr INT kCredentialsFeature = 14;
constexpr INT kEncryptionPasswordFeature = 4;
constexpr INT kAnalysisPluginFeature = 18;

// Every field comes from one reading of the clock, so a date and a time from either side of
// midnight never mix. Qt numbers the days Monday 1 to Sunday 7, while SYSTEMTIME starts at Sunday
// 0; the remainder turns 7 into 0 and leaves Wednesday at 3.
SYSTEMTIME LocalNow() {
  const QDateTime now = QDateTime::currentDateTime();
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(now.date().year());
  time.wMonth = static_cast<WORD>(now.date().month());
  time.wDay = static_cast<WORD>(now.date().day());
  time.wDayOfWeek = static_cast<WORD>(now.date().dayOfWeek() % 7);
  time.wHour = static_cast<WORD>(now.time().hour());
  time.wMinute = static_cast<WORD>(now.time().minute());
  time.wSecond = static_cast<WORD>(now.time().second());
  time.wMilliseconds = static_cast<WORD>(now.time().msec());
  return time;
}

}  // namespace

// Blocks until the dialog is closed. acceptedName is written only on IDOK, so after a cancel the
// caller's string is as it was. The importer pointers handed over are borrowed from importers_,
// which keeps the references for as long as the dialog runs. Without a product object the three
// features count as off.
int CPropCatalog::RunPresetDialog(bool addMode, const std::wstring& name, IYolWatchFolderSetting* folder,
                                  std::wstring& acceptedName) {
  const auto feature = [this](INT id) -> BOOL { return product_ && product_->IsFeatureEnabled(id) ? TRUE : FALSE; };
  std::vector<IYolImporter*> importers;
  for (const auto& importer : importers_) importers.push_back(importer.Get());
  CDlgAddCatalog dialog(logWriter_.Get(), setting_, addMode ? TRUE : FALSE, feature(kCredentialsFeature),
                        feature(kEncryptionPasswordFeature), feature(kAnalysisPluginFeature), &name, folder, importers,
                        store_.Get());
  const int result = dialog.DoModal();
  if (result == IDOK) acceptedName = dialog.GetPresetName();
  return result;
}

// MB_DEFBUTTON2 makes No the default button, so pressing Enter at once neither deletes nor sorts.
// Callers must test for IDYES, the only answer that means go on.
int CPropCatalog::ShowCenteredConfirm(const std::wstring& text) {
  const platform::ui::MessageBoxRequest request{platform::ui::HandleOf(this), text, L"Confirm",
                                                MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, true};
  return platform::ui::CurrentServices().messageBoxes->Create(request)->Run();
}

// The dialog works on a fresh folder setting, and the same object then goes into the new preset.
// Nothing reaches the store before IDOK.
void CPropCatalog::OnAdd() {
  platform::ComPtr<IYolWatchFolderSetting> folder;
  if (FAILED(CreateWatchFolderSetting(folder.ReleaseAndGetAddressOf())) || !folder) return;
  std::wstring name;
  if (RunPresetDialog(true, L"New preset", folder.Get(), name) != IDOK) return;
  log_.Info(L"new catalog added : %s", name.c_str());
  const SYSTEMTIME now = LocalNow();
  heldPreset_.Reset();
  platform::ComPtr<IYolCatalogInfo> preset;
  // The chain stops at the first failure, and AddCatalogInfo comes last, so the store is offered
  // only a preset that already has its folder setting. The list gains its entry only once the
  // store has accepted the preset.
  if (SUCCEEDED(
          CreateCatalogInfo(preset.ReleaseAndGetAddressOf(), name.c_str(), kCatalogTypeUser, &now, store_.Get())) &&
      SUCCEEDED(preset->SetWatchFolderSetting(folder.Get())) && SUCCEEDED(store_->AddCatalogInfo(preset.Get()))) {
    presetList_->addItem(QString::fromStdWString(name));
    presetList_->setCurrentRow(presetList_->count() - 1);
  } else {
    log_.Error(L"catalog not added : %s", name.c_str());
  }
  OnSelChangePresetList();
  deleteButton_->setEnabled(true);
}

// preset is borrowed from the page's held reference and must not be used after another lookup, so
// all work on it comes before the details are refreshed.
void CPropCatalog::OnEdit() {
  IYolCatalogInfo* preset = LookUpSelected();
  platform::ComPtr<IYolWatchFolderSetting> folder;
  if (!preset || FAILED(preset->GetWatchFolderSetting(folder.ReleaseAndGetAddressOf())) || !folder) return;
  const std::wstring selected = SelectedText();
  std::wstring name;
  if (RunPresetDialog(false, selected, folder.Get(), name) != IDOK) return;
  // Copied before the rename because the store is told which entry to update by its old name:
  // turning "A" into "B" sets "B" on the preset, then calls UpdateCatalogInfo with "A". The update
  // also runs when the name is unchanged, since the folder setting may have been edited.
  const std::wstring oldName = preset->GetCatalogName();
  if (name != selected && FAILED(preset->SetCatalogName(name.c_str()))) return;
  if (FAILED(store_->UpdateCatalogInfo(oldName.c_str(), preset))) {
    log_.Error(L"catalog not updated : %s", oldName.c_str());
    // The held preset goes back to the name the store keeps, which it held before.
    (void)preset->SetCatalogName(oldName.c_str());
    return;
  }
  if (name != selected) {
    presetList_->currentItem()->setText(QString::fromStdWString(name));
    // The last used preset is remembered by name, so a rename has to be carried over to it. The
    // store id is passed back just as it was read.
    GUID lastStore{};
    LPCWSTR lastName = nullptr;
    setting_->GetLastCatalog(&lastStore, &lastName);
    if (lastName && selected == lastName) setting_->SetLastCatalog(lastStore, name.c_str());
  }
  OnSelChangePresetList();
  deleteButton_->setEnabled(true);
}

void CPropCatalog::OnDelete() {
  log_.Info(L"delete catalog button clicked");
  const std::wstring name = SelectedText();
  const std::wstring question = L"This will delete preset \"" + name + L"\". Are you sure?";
  log_.Info(L"%s", question.c_str());
  if (ShowCenteredConfirm(question) != IDYES) {
    log_.Info(L"delete preset cancelled");
    return;
  }
  log_.Info(L"delete preset");
  heldPreset_.Reset();
  // The store goes first: if it refuses, the list keeps its entry and the two still agree.
  if (FAILED(store_->DeleteCatalogInfo(name.c_str()))) {
    log_.Error(L"preset not deleted : %s", name.c_str());
    return;
  }
  // takeItem hands ownership to the caller, hence the delete. The row is read beforehand because
  // taking the item can move the current row. The selection goes to the entry above, so deleting
  // row 2 selects row 1; deleting row 0 selects the new row 0.
  const int row = presetList_->currentRow();
  delete presetList_->takeItem(row);
  if (presetList_->count() > 0) presetList_->setCurrentRow(row > 0 ? row - 1 : 0);
  OnSelChangePresetList();
}

void CPropCatalog::OnSortSelChange() {
  log_.Info(L"sort combo selected");
  const INT order = sortBox_->currentData().toInt();
  // With no entry selected, currentData() is invalid and converts to 0, which is also
  // kPresetSortNone; both cases end here without a question.
  if (sortBox_->currentIndex() < 0 || order == kPresetSortNone) return;
  const std::wstring question =
      L"Sort presets by " + sortBox_->currentText().toStdWString() + L". Do you want to continue?";
  log_.Info(L"%s", question.c_str());
  if (ShowCenteredConfirm(question) != IDYES) {
    log_.Info(L"sort preset cancelled");
    return;
  }
  log_.Info(L"sort preset");
  // Remembered by name, since clearing the list drops the selection and sorting changes the rows.
  const std::wstring selected = SelectedText();
  std::vector<PresetSortEntry> presets;
  const ULONG count = store_ ? store_->GetUserCatalogInfoCount() : 0;
  for (ULONG index = 0; index < count; ++index) {
    platform::ComPtr<IYolCatalogInfo> preset;
    if (FAILED(store_->GetUserCatalogInfo(index, preset.ReleaseAndGetAddressOf())) || !preset) continue;
    PresetSortEntry entry{preset->GetCatalogName(), std::nullopt};
    // The creation date sits on a second interface. A preset that lacks it, or fails to give the
    // date, stays in the list with no date, and the date orders place it at one end.
    const auto dated = platform::QueryAs<IYolCatalogInfo2>(preset.Get());
    SYSTEMTIME created{};
    if (dated && SUCCEEDED(dated->GetCreateDate(&created))) {
      entry.created = created;
    }
    presets.push_back(std::move(entry));
  }
  SortPresets(presets, order);
  // Changes the box's current entry, so it must follow the reading of the order and its caption
  // above.
  sortBox_->ShowSortEntry();
  presetList_->clear();
  for (const PresetSortEntry& preset : presets) presetList_->addItem(QString::fromStdWString(preset.name));
  if (!selected.empty()) SelectName(selected);
  UpdateButtons();
}
