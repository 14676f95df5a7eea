/*
 * Shows a master switch and one check box for each column that can be masked, and carries them to
 * and from the settings object. The list is filled from the stored values when the page is first
 * shown, edited only in the widgets, and stored again by WriteValues. Each row keeps its column
 * number as item data, the one link between a row and its setting, so a caption may be empty or
 * repeated without harm.
 */
#include "YolFileBrowser/optionpages/CPropMedicalInfoMaskList.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <string>
#include <utility>
#include <vector>

namespace {

// The patient and examination columns, then the worklist columns 59 to 83.
std::vector<INT> MaskableColumns() {
  // The 14 columns named here and the 25 from 59 to 83 give 39 rows, listed in this order.
  std::vector<INT> columns{kColumnPatientID,          kColumnPatientName,  kColumnSex,
                           kColumnDateOfBirth,        kColumnDepartment,   kColumnOrderID,
                           kColumnDiseaseName,        kColumnSurgicalItem, kColumnSurgicalSite,
                           kColumnOperativeProcedure, kColumnSurgeonName1, kColumnAnesthesiologist1,
                           kColumnOperationRoom,      kColumnRemark1};
  for (INT worklist = 59; worklist <= 83; ++worklist) columns.push_back(worklist);
  return columns;
}

}  // namespace

CPropMedicalInfoMaskList::CPropMedicalInfoMaskList(std::shared_ptr<CBrowserSetting> setting,
                                                   IYolColumnTable* columnTable, QWidget* parent)
    : CPropPage(QStringLiteral("Display informations::Masking patient information"), parent),
      setting_(std::move(setting)),
      columnTable_(columnTable),
      maskCheck_(NamedControl(
          new QCheckBox(QStringLiteral("Mask patient information so that it is not displayed"), this), 1254)),
      columnList_(NamedControl(new QListWidget(this), 1300)),
      checkAllButton_(NamedControl(new QPushButton(QStringLiteral("Check all"), this), 1302)),
      uncheckAllButton_(NamedControl(new QPushButton(QStringLiteral("Uncheck all"), this), 1301)) {
  setObjectName(QStringLiteral("737"));
  columnList_->setSelectionMode(QAbstractItemView::NoSelection);
  auto* layout = new QGridLayout(this);
  layout->addWidget(maskCheck_, 0, 0, 1, 3);
  layout->addWidget(columnList_, 1, 0, 1, 3);
  layout->addWidget(checkAllButton_, 2, 1);
  layout->addWidget(uncheckAllButton_, 2, 2);
  // Column 0 takes the spare width, which keeps the two buttons at the right edge under the list.
  layout->setColumnStretch(0, 1);
  // clicked is not emitted by setChecked, so OnInitDialog has to call EnableColumnControls itself
  // after it loads the switch.
  connect(maskCheck_, &QCheckBox::clicked, this, [this] { EnableColumnControls(); });
  connect(checkAllButton_, &QPushButton::clicked, this, [this] { CheckAll(true); });
  connect(uncheckAllButton_, &QPushButton::clicked, this, [this] { CheckAll(false); });
}

void CPropMedicalInfoMaskList::OnInitDialog() {
  FillColumnList();
  maskCheck_->setChecked(setting_->GetUseMedicalInfoMask() != 0);
  EnableColumnControls();
}

// On a page that was never shown the switch would still be unchecked and be stored as 0; OnApply
// prevents that by calling this only after OnInitDialog.
void CPropMedicalInfoMaskList::WriteValues() {
  setting_->SetUseMedicalInfoMask(maskCheck_->isChecked() ? 1 : 0);
  for (int row = 0; row < columnList_->count(); ++row) {
    const QListWidgetItem* entry = columnList_->item(row);
    setting_->SetMedicalInfoMask(entry->data(Qt::UserRole).toInt(), entry->checkState() == Qt::Checked ? 1 : 0);
  }
}

// Appends without clearing, so a second call would list every column twice; the base class runs
// OnInitDialog once.
void CPropMedicalInfoMaskList::FillColumnList() {
  for (const INT column : MaskableColumns()) {
    std::wstring caption;
    // A caption that cannot be made stays empty.
    if (columnTable_) (void)columnTable_->GetGroupCaption(column, &caption);
    // Giving the list as parent appends the item and makes the list its owner.
    auto* entry = new QListWidgetItem(QString::fromStdWString(caption), columnList_);
    entry->setData(Qt::UserRole, column);
    entry->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    entry->setCheckState(setting_->GetMedicalInfoMask(column) != 0 ? Qt::Checked : Qt::Unchecked);
  }
  columnList_->setFont(font());
}

void CPropMedicalInfoMaskList::EnableColumnControls() {
  const bool enabled = maskCheck_->isChecked();
  // Disabled rows keep their check marks, so switching the mask off and on again loses no choice.
  columnList_->setEnabled(enabled);
  checkAllButton_->setEnabled(enabled);
  uncheckAllButton_->setEnabled(enabled);
}

void CPropMedicalInfoMaskList::CheckAll(bool checked) {
  for (int row = 0; row < columnList_->count(); ++row)
    columnList_->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}
