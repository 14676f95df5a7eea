/*
 * Edits a working copy of the preset rows, which the list control draws directly, and writes it to
 * the settings as a whole. OnInitDialog builds the rows by merging the saved list with the presets
 * found now; the buttons and a double click then change rows_ in place. Whoever changes rows_ must
 * tell the list, through Reset when the length changes or RowsChanged otherwise. Nothing reaches
 * the settings before WriteValues.
 */
#include "JovExEncode/proppages/CPropPreset.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "JovExEncode/proppages/CPresetListCtrl.h"
#include "JovExEncode/proppages/PresetRows.h"
#include "JovExEncode/resources/ExEncodeStrings.h"

namespace {

QString DialogText(const wchar_t* english, const wchar_t* japanese) {
  return QString::fromStdWString(ExEncodeDialogText(english, japanese));
}

}  // namespace

// The list control receives a reference to rows_, so rows_ must stay declared before list_ and be
// constructed first.
CPropPreset::CPropPreset(IJovProductPlayerSetting* product, std::shared_ptr<CExSetting> settings, IJovLogWriter* log,
                         QWidget* parent)
    : CPropPage(QStringLiteral("Exporter::Enocde video"), parent),
      product_(product),
      settings_(std::move(settings)),
      log_(log),
      list_(NamedControl(new CPresetListCtrl(rows_, this), 6029)),
      up_(NamedControl(new QPushButton(DialogText(L"Up", L"上へ"), this), 6030)),
      down_(NamedControl(new QPushButton(DialogText(L"Down", L"下へ"), this), 6031)),
      showHide_(NamedControl(new QPushButton(DialogText(L"Show/Hide", L"表示/非表示"), this), 6032)) {
  setObjectName(QStringLiteral("6006"));
  setWindowTitle(Title());
  // The list grows with the page; the buttons stay at its top right.
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(DialogText(L"You can show/hide encoding presets and change the order of the presets.",
                                          L"エンコードプリセットの表示/非表示と並び順を変更できます。"),
                               this),
                    0, 0, 1, 2);
  layout->addWidget(list_, 1, 0);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(up_);
  buttons->addWidget(down_);
  buttons->addWidget(showHide_);
  buttons->addStretch();
  layout->addLayout(buttons, 1, 1);
  layout->setRowStretch(1, 1);
  layout->setColumnStretch(0, 1);

  connect(up_, &QPushButton::clicked, this, [this] { OnUp(); });
  connect(down_, &QPushButton::clicked, this, [this] { OnDown(); });
  connect(showHide_, &QPushButton::clicked, this, [this] { OnShowHide(); });
  connect(list_, &QAbstractItemView::doubleClicked, this, [this] { OnShowHide(); });
  // This connects to the selection model the list has now; giving the list another model later
  // would replace it and leave the buttons without updates.
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateButtons(); });
  UpdateButtons();
}

void CPropPreset::OnInitDialog() {
  // The widths are for 96 pixels per inch.
  const double scale = logicalDpiX() / 96.0;
  // At 144 pixels per inch the scale is 1.5, so the name column becomes 300 pixels wide.
  list_->setColumnWidth(CPresetListCtrl::kNameColumn, static_cast<int>(200 * scale));
  list_->setColumnWidth(CPresetListCtrl::kEnableColumn, static_cast<int>(80 * scale));
  list_->setColumnWidth(CPresetListCtrl::kFileColumn, static_cast<int>(160 * scale));

  const auto enumerated = EnumeratePresetRows(product_.Get(), log_.Get());
  // A folder that was read but holds no presets still counts as enumerated; only a failed
  // enumeration blocks the later write.
  enumerated_ = enumerated.has_value();
  std::vector<ExPresetRow> saved;
  // No rows when the presets cannot be read.
  if (settings_) (void)settings_->ReadPresets(saved);
  rows_ = MergePresetRows(saved, enumerated.value_or(std::vector<ExPresetRow>{}));
  list_->Reset();
  UpdateButtons();
}

void CPropPreset::WriteValues() {
  // An unreadable preset folder shows no rows; writing them would lose the
  // user's order for good.
  if (!settings_ || !enumerated_) return;
  tinyxml2::XMLElement* presetList = settings_->GetPresetList();
  // Both early returns come before the deletion, so the stored list is not emptied unless there is
  // an element to refill. The order of the added rows is the order the next merge follows.
  if (!presetList) return;
  presetList->DeleteChildren();
  // A setting that cannot be written keeps the value before.
  for (const ExPresetRow& row : rows_) (void)settings_->AddPreset(presetList, row);
}

void CPropPreset::OnUp() { MoveSelected(-1); }

void CPropPreset::OnDown() { MoveSelected(1); }

// Without a selection the row is -1 and Down would give target 0, so the row is tested as well as
// the target. With three rows, moving row 2 down gives target 3 and is refused.
void CPropPreset::MoveSelected(int offset) {
  const int row = list_->SelectedRow();
  const int target = row + offset;
  if (row < 0 || target < 0 || target >= static_cast<int>(rows_.size())) return;
  std::swap(rows_[static_cast<size_t>(row)], rows_[static_cast<size_t>(target)]);
  list_->RowsChanged(std::min(row, target), std::max(row, target));
  // The selection belongs to a position, not to a preset, so it has to move along for repeated
  // clicks to carry the same preset further.
  list_->SelectRow(target);
  list_->setFocus();
  UpdateButtons();
}

void CPropPreset::OnShowHide() {
  const int row = list_->SelectedRow();
  if (row < 0) return;
  ExPresetRow& selected = rows_[static_cast<size_t>(row)];
  // Hiding only clears the flag; the row keeps its place in the list and in the stored order.
  selected.enable = selected.enable ? 0 : 1;
  list_->RowsChanged(row, row);
  UpdateButtons();
}

void CPropPreset::UpdateButtons() {
  const int row = list_->SelectedRow();
  // The size is converted before the subtraction, so an empty list gives -1 instead of a wrapped
  // unsigned value. With three rows, row 0 allows only Down and row 2 only Up.
  const int last = static_cast<int>(rows_.size()) - 1;
  up_->setEnabled(row > 0);
  down_->setEnabled(row >= 0 && row < last);
  showHide_->setEnabled(row >= 0);
}
