#include "YolFileBrowser/optionpages/CPropCatalog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "YolFileBrowser/optionpages/CPropCatalogSort.h"

namespace {

// Each value becomes both the text and the data of an entry, and the data is what gets stored.
// kFallbackIntervalIndex points into this array, so a value inserted before 5 would shift the
// fallback.
constexpr int kIntervalMinutes[] = {2, 5, 10, 30, 60, 120};
// The entry a stored interval without an entry falls back to: 5 min.
constexpr int kFallbackIntervalIndex = 1;

struct SortEntry {
  const char* text;
  INT order;
};

// The order constant travels as the entry's item data, so rows can be rearranged here without
// changing what they sort by.
constexpr SortEntry kSortEntries[] = {
    {"Name (ascending order)", kPresetSortNameAscending},
    {"Name (descending order)", kPresetSortNameDescending},
    {"Creation date (oldest first)", kPresetSortOldestFirst},
    {"Creation date (most recent)", kPresetSortNewestFirst},
};

// A null store, a failed id query or an unknown class id gives an empty title.
QString PageTitle(IYolCatalogInfoManager* store) {
  GUID id{};
  if (!store || FAILED(store->GetCatalogInfoManagerClsId(&id))) return {};
  if (id == CLSID_YolLocalCatalogInfoManager) return QStringLiteral("Preset settings::Preset");
  if (id == CLSID_YolNetworkCatalogInfoManager) return QStringLiteral("Preset settings::Preset (network)");
  return {};
}

}  // namespace

CPropCatalog::CPropCatalog(IYolProductBrowserSetting* product, std::shared_ptr<CBrowserSetting> setting,
                           IJovLogWriter* log, const std::vector<IYolImporter*>& importers,
                           IYolCatalogInfoManager* store, IYolCatalogInfo* currentPreset, QWidget* parent)
    : CPropPage(PageTitle(store), parent),
      log_(log),
      logWriter_(log),
      product_(product),
      setting_(std::move(setting)),
      store_(store),
      currentPreset_(currentPreset),
      presetList_(NamedControl(new QListWidget(this), 1152)),
      addButton_(NamedControl(new QPushButton(QStringLiteral("&Add"), this), 1037)),
      editButton_(NamedControl(new QPushButton(QStringLiteral("&Edit"), this), 1154)),
      deleteButton_(NamedControl(new QPushButton(QStringLiteral("&Delete"), this), 1035)),
      upButton_(NamedControl(new QPushButton(QStringLiteral("&Up"), this), 1147)),
      downButton_(NamedControl(new QPushButton(QStringLiteral("Dow&n"), this), 1153)),
      sortBox_(NamedControl(new CPropCatalogSortBox(this), 1027)),
      folderText_(NamedControl(new QLabel(this), 1143)),
      subFolderText_(NamedControl(new QLabel(this), 1144)),
      importerText_(NamedControl(new QLabel(this), 1145)),
      watchCheck_(NamedControl(new QCheckBox(QStringLiteral("Auto de&tection for video clips"), this), 1231)),
      intervalLabel_(NamedControl(new QLabel(QStringLiteral("&Interval to check :"), this), 1232)),
      intervalBox_(NamedControl(new QComboBox(this), 1220)) {
  setObjectName(QStringLiteral("479"));
  // The buddy makes the label's mnemonic move the focus to the interval box.
  intervalLabel_->setBuddy(intervalBox_);
  for (IYolImporter* importer : importers) importers_.emplace_back(importer);

  auto* buttons = new QVBoxLayout;
  for (QWidget* control :
       std::initializer_list<QWidget*>{addButton_, editButton_, deleteButton_, upButton_, downButton_, sortBox_}) {
    buttons->addWidget(control);
  }
  buttons->addStretch();
  auto* details = NamedControl(new QGroupBox(QStringLiteral("Presets details"), this), 1273);
  auto* detailLayout = new QGridLayout(details);
  detailLayout->addWidget(NamedControl(new QLabel(QStringLiteral("Search folder :"), details), 1274), 0, 0);
  detailLayout->addWidget(folderText_, 0, 1);
  detailLayout->addWidget(NamedControl(new QLabel(QStringLiteral("Subfolders : "), details), 1275), 1, 0);
  detailLayout->addWidget(subFolderText_, 1, 1);
  detailLayout->addWidget(NamedControl(new QLabel(QStringLiteral("Preset for clip :"), details), 1276), 2, 0);
  detailLayout->addWidget(importerText_, 2, 1);
  detailLayout->setColumnStretch(1, 1);
  auto* interval = new QHBoxLayout;
  interval->addWidget(watchCheck_);
  interval->addWidget(intervalLabel_);
  interval->addWidget(intervalBox_);
  interval->addStretch();

  auto* layout = new QGridLayout(this);
  layout->addWidget(presetList_, 0, 0);
  layout->addLayout(buttons, 0, 1);
  layout->addWidget(details, 1, 0, 1, 2);
  layout->addLayout(interval, 2, 0, 1, 2);
  layout->setRowStretch(0, 1);

  connect(addButton_, &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(editButton_, &QPushButton::clicked, this, [this] { OnEdit(); });
  connect(deleteButton_, &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(upButton_, &QPushButton::clicked, this, [this] { OnUp(); });
  connect(downButton_, &QPushButton::clicked, this, [this] { OnDown(); });
  connect(watchCheck_, &QCheckBox::toggled, this, [this] { EnableIntervalControls(); });
}

// A null store or a failed id query counts as not network, so the page then works on the local
// watch settings.
bool CPropCatalog::IsNetworkStore() const {
  GUID id{};
  return store_ && SUCCEEDED(store_->GetCatalogInfoManagerClsId(&id)) && id == CLSID_YolNetworkCatalogInfoManager;
}

void CPropCatalog::OnInitDialog() {
  FillPresetList();
  for (const SortEntry& entry : kSortEntries) sortBox_->addItem(QString::fromUtf8(entry.text), entry.order);
  sortBox_->ShowSortEntry();
  // Connected only after the list is filled, so that filling it does not trigger a store lookup
  // for each row change; FillPresetList calls the handler once itself.
  connect(presetList_, &QListWidget::currentRowChanged, this, [this] { OnSelChangePresetList(); });
  // The activated signal reports choices by the user only, so setting the entry from code does not
  // start a sort.
  connect(sortBox_, &QComboBox::activated, this, [this] { OnSortSelChange(); });
  InitAutoDetection();
}

void CPropCatalog::FillPresetList() {
  const ULONG count = store_ ? store_->GetUserCatalogInfoCount() : 0;
  for (ULONG index = 0; index < count; ++index) {
    platform::ComPtr<IYolCatalogInfo> preset;
    // Presets that cannot be read are skipped, so a row number need not equal the store's index.
    // This is why later lookups go by name.
    if (SUCCEEDED(store_->GetUserCatalogInfo(index, preset.ReleaseAndGetAddressOf())) && preset) {
      presetList_->addItem(QString::fromWCharArray(preset->GetCatalogName()));
    }
  }
  if (presetList_->count() > 0) {
    // The first row is the default. It gives way to the browser's current preset only if that is a
    // user preset whose store has the same class id as this one; with a network preset current,
    // the page of the local store stays on row 0.
    presetList_->setCurrentRow(0);
    platform::ComPtr<IYolCatalogInfoManager> owner;
    GUID ownerId{}, storeId{};
    if (currentPreset_ && currentPreset_->GetCatalogType() == kCatalogTypeUser &&
        SUCCEEDED(currentPreset_->GetCatalogInfoManager(owner.ReleaseAndGetAddressOf())) && owner &&
        SUCCEEDED(owner->GetCatalogInfoManagerClsId(&ownerId)) &&
        SUCCEEDED(store_->GetCatalogInfoManagerClsId(&storeId)) && ownerId == storeId) {
      SelectName(currentPreset_->GetCatalogName());
    }
  }
  // The row signal is not connected yet during initialization, and an empty list would not send
  // one, so details and buttons are brought up to date here.
  OnSelChangePresetList();
}

// Names are unique in a store without regard to case, so the whole name
// picks one entry; a name that merely begins another is no match.
void CPropCatalog::SelectName(const std::wstring& name) {
  // Without a match the selection stays as it is.
  const QString wanted = QString::fromStdWString(name);
  for (int row = 0; row < presetList_->count(); ++row) {
    if (presetList_->item(row)->text().compare(wanted, Qt::CaseInsensitive) == 0) {
      presetList_->setCurrentRow(row);
      return;
    }
  }
}

std::wstring CPropCatalog::SelectedText() const {
  const QListWidgetItem* item = presetList_->currentItem();
  return item ? item->text().toStdWString() : std::wstring();
}

// The returned pointer is owned by heldPreset_, and the next call releases it, so a caller must
// not keep it across anything that changes the current row. A failed lookup clears the member too,
// so the caller gets null and not whatever the call left there.
IYolCatalogInfo* CPropCatalog::LookUpSelected() {
  heldPreset_.Reset();
  if (!presetList_->currentItem() || !store_) return nullptr;
  if (FAILED(store_->GetCatalogInfo(SelectedText().c_str(), heldPreset_.ReleaseAndGetAddressOf()))) {
    heldPreset_.Reset();
  }
  return heldPreset_.Get();
}

void CPropCatalog::OnSelChangePresetList() {
  if (IYolCatalogInfo* preset = LookUpSelected()) {
    platform::ComPtr<IYolWatchFolderSetting> folder;
    if (SUCCEEDED(preset->GetWatchFolderSetting(folder.ReleaseAndGetAddressOf())) && folder) ShowDetails(*folder);
  }
  // Runs whether or not the lookup succeeded, because it also blanks the labels when no row is
  // selected.
  UpdateButtons();
}

void CPropCatalog::ShowDetails(IYolWatchFolderSetting& folder) {
  folderText_->setText(QString::fromWCharArray(folder.GetFolderPath()));
  subFolderText_->setText(folder.GetSearchSubFolder() ? QStringLiteral("Include in search")
                                                      : QStringLiteral("Exclude from search"));
  // The name saved with the folder is the fallback. It is replaced only when a known importer has
  // the saved GUID and a non-empty localized name.
  QString importer = QString::fromWCharArray(folder.GetImporterName());
  const GUID* wanted = folder.GetImporterGuid();
  for (const auto& candidate : importers_) {
    IMPORTER_DESC desc{};
    if (!wanted || FAILED(candidate->GetImporterDesc(&desc)) || desc.id != *wanted) continue;
    if (desc.localizedName && *desc.localizedName) importer = QString::fromWCharArray(desc.localizedName);
    break;
  }
  importerText_->setText(importer);
}

void CPropCatalog::UpdateButtons() {
  const int row = presetList_->currentRow();
  const bool selected = row >= 0;
  editButton_->setEnabled(selected);
  deleteButton_->setEnabled(selected);
  // With three presets, row 0 can only move down, row 1 both ways and row 2 only up; a single
  // preset cannot move.
  upButton_->setEnabled(selected && row > 0);
  downButton_->setEnabled(selected && row < presetList_->count() - 1);
  if (!selected) {
    folderText_->clear();
    subFolderText_->clear();
    importerText_->clear();
  }
}

void CPropCatalog::InitAutoDetection() {
  const bool network = IsNetworkStore();
  // Local and network stores have separate switches and periods, and WriteValues must make the
  // same choice as this method.
  const INT watch = network ? setting_->GetIsEnableNetworkDirectoryWatch() : setting_->GetIsEnableDirectoryWatch();
  const INT period = network ? setting_->GetNetworkDirectoryWatchPeriod() : setting_->GetDirectoryWatchPeriod();
  watchCheck_->setChecked(watch != 0);
  for (const int minutes : kIntervalMinutes) intervalBox_->addItem(QStringLiteral("%1 min").arg(minutes), minutes);
  // A stored 10 is found at index 2; a stored 7 gives -1 and shows 5 min, which WriteValues then
  // stores.
  const int found = intervalBox_->findData(period);
  intervalBox_->setCurrentIndex(found >= 0 ? found : kFallbackIntervalIndex);
  // The toggled signal fires only on a change. If the box starts unchecked and stays so, nothing
  // else would disable the interval controls.
  EnableIntervalControls();
}

void CPropCatalog::EnableIntervalControls() {
  intervalLabel_->setEnabled(watchCheck_->isChecked());
  intervalBox_->setEnabled(watchCheck_->isChecked());
}

void CPropCatalog::WriteValues() {
  std::vector<std::wstring> names;
  for (int row = 0; row < presetList_->count(); ++row) names.push_back(presetList_->item(row)->text().toStdWString());
  if (!names.empty() && store_) {
    std::vector<LPCWSTR> order;
    for (const std::wstring& name : names) order.push_back(name.c_str());
    if (FAILED(store_->SortUserCatalogInfo(static_cast<ULONG>(order.size()), order.data())))
      log_.Error(L"preset order not stored");
  }
  const INT watch = watchCheck_->isChecked() ? 1 : 0;
  const INT period = intervalBox_->currentData().toInt();
  if (IsNetworkStore()) {
    setting_->SetNetworkDirectoryWatchPeriod(period);
    setting_->SetIsEnableNetworkDirectoryWatch(watch);
  } else {
    setting_->SetDirectoryWatchPeriod(period);
    setting_->SetIsEnableDirectoryWatch(watch);
  }
}

void CPropCatalog::OnUp() { MoveSelected(-1); }

void CPropCatalog::OnDown() { MoveSelected(1); }

void CPropCatalog::MoveSelected(int step) {
  const int row = presetList_->currentRow();
  const int target = row + step;
  // Up on row 0 gives target -1 and Down on the last row gives the count; both leave the list
  // alone.
  if (row < 0 || target < 0 || target >= presetList_->count()) return;
  // takeItem hands over ownership of the item and insertItem gives it back to the list, so nothing
  // may return between the two.
  QListWidgetItem* item = presetList_->takeItem(row);
  presetList_->insertItem(target, item);
  // Removing the item passed the selection to a neighbour, so the moved preset is selected again;
  // repeated clicks then keep moving the same one.
  presetList_->setCurrentRow(target);
  UpdateButtons();
}
