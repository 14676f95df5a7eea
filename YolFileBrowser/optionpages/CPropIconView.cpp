/*
 * Lets the user pick a column for each of four lines, from lists built out of a fixed table of
 * columns. Opening the page fills the lists and selects the stored ids; on writing, the chosen ids
 * go back to the settings in line order. The calendar controls are created and laid out here too,
 * but the page's own initialisation hides them, so a derived page can show them.
 */
#include "YolFileBrowser/optionpages/CPropIconView.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <string>
#include <utility>

namespace {

constexpr INT kHideItem = -1;
constexpr INT kMedicalColumnsFeature = 4;

// A column that can be offered in the lists. The table's order is the order on screen; selections
// are matched by id, so moving a row does not change what a stored id means.
struct OfferedColumn {
  INT id;
  bool medical;  // offered only with the medical columns
};

constexpr OfferedColumn kOfferedColumns[] = {
    {kColumnTitle, false},
    {kColumnRecDate, false},
    {kColumnDuration, false},
    {kColumnFileName, false},
    {kColumnRegisterDate, false},
    {kColumnPatientID, true},
    {kColumnPatientNameKana, true},
    {kColumnPatientName, true},
    {kColumnSex, true},
    {kColumnDateOfBirth, true},
    {kColumnDepartment, true},
    {kColumnOrderID, true},
    {kColumnDiseaseName, true},
    {kColumnSurgicalItem, true},
    {kColumnSurgicalSite, true},
    {kColumnOperativeProcedure, true},
    {kColumnSurgeonName1, true},
    {kColumnAnesthesiologist1, true},
    {kColumnOperationRoom, true},
    {kColumnFileSize, false},
};

// One control id for each item box, indexed by line. It must have as many entries as itemBoxes_,
// because the constructor's loop runs over the boxes.
constexpr UINT kItemBoxIds[] = {1194, 1197, 1198, 1199};

}  // namespace

CPropIconView::CPropIconView(IYolProductBrowserSetting* product, std::shared_ptr<CBrowserSetting> setting,
                             IYolColumnTable* columnTable, QWidget* parent)
    : CPropIconView(QStringLiteral("Browser window::Thumbnails view mode"), product, std::move(setting), columnTable,
                    parent) {}

CPropIconView::CPropIconView(QString title, IYolProductBrowserSetting* product,
                             std::shared_ptr<CBrowserSetting> setting, IYolColumnTable* columnTable, QWidget* parent)
    : CPropPage(std::move(title), parent),
      promptLabel_(
          NamedControl(new QLabel(QStringLiteral("Select the item to list in thumbnails view mode."), this), 1241)),
      monthMoveLabel_(NamedControl(
          new QLabel(QStringLiteral("Destination when double-clicking a clip in calendar view (month)"), this), 1258)),
      monthMoveBox_(NamedControl(new QComboBox(this), 1257)),
      groupTypeLabel_(NamedControl(new QLabel(QStringLiteral("Calendar report display group units"), this), 1260)),
      groupTypeBox_(NamedControl(new QComboBox(this), 1259)),
      product_(product),
      setting_(std::move(setting)),
      columnTable_(columnTable) {
  setObjectName(QStringLiteral("616"));
  auto* layout = new QGridLayout(this);
  layout->addWidget(promptLabel_, 0, 0, 1, 2);
  // The boxes take grid rows 1 to 4, below the prompt in row 0, and the calendar controls start at
  // row 5. A fifth box would collide with them.
  for (size_t line = 0; line < itemBoxes_.size(); ++line) {
    const int row = static_cast<int>(line) + 1;
    itemBoxes_[line] = NamedControl(new QComboBox(this), kItemBoxIds[line]);
    layout->addWidget(new QLabel(QStringLiteral("%1 :").arg(row), this), row, 0);
    layout->addWidget(itemBoxes_[line], row, 1);
  }
  layout->addWidget(monthMoveLabel_, 5, 0, 1, 2);
  layout->addWidget(monthMoveBox_, 6, 1);
  layout->addWidget(groupTypeLabel_, 7, 0, 1, 2);
  layout->addWidget(groupTypeBox_, 8, 1);
  layout->setRowStretch(9, 1);
  layout->setColumnStretch(1, 1);
}

void CPropIconView::OnInitDialog() {
  ShowDisplayItems(setting_->GetIconViewDispItems());
  for (QWidget* calendarControl : {static_cast<QWidget*>(monthMoveLabel_), static_cast<QWidget*>(monthMoveBox_),
                                   static_cast<QWidget*>(groupTypeLabel_), static_cast<QWidget*>(groupTypeBox_)}) {
    calendarControl->hide();
  }
}

void CPropIconView::WriteValues() { setting_->SetIconViewDispItems(SelectedDisplayItems()); }

// Builds the lists anew, which drops their selections, so the caller has to select afterwards.
// "Hide" goes in first and is therefore index 0, which ShowDisplayItems relies on as its fallback.
void CPropIconView::FillDisplayItemCombos() {
  const bool medical = product_ && product_->IsFeatureEnabled(kMedicalColumnsFeature);
  for (QComboBox* box : itemBoxes_) {
    box->clear();
    box->addItem(QStringLiteral("Hide"), kHideItem);
    for (const OfferedColumn& column : kOfferedColumns) {
      if (column.medical && !medical) continue;
      // Declared inside the loop so that a failed caption leaves an empty text and not the caption
      // of the column before. The entry still carries its id and can be chosen.
      std::wstring caption;
      // A caption that cannot be made stays empty.
      if (columnTable_) (void)columnTable_->GetCaption(column.id, &caption);
      box->addItem(QString::fromStdWString(caption), column.id);
    }
  }
}

void CPropIconView::ShowDisplayItems(const std::vector<INT>& items) {
  FillDisplayItemCombos();
  for (size_t line = 0; line < itemBoxes_.size(); ++line) {
    const int found = line < items.size() ? itemBoxes_[line]->findData(items[line]) : -1;
    itemBoxes_[line]->setCurrentIndex(found >= 0 ? found : 0);
  }
}

std::vector<INT> CPropIconView::SelectedDisplayItems() const {
  std::vector<INT> items;
  for (const QComboBox* box : itemBoxes_)
    items.push_back(box->currentIndex() >= 0 ? box->currentData().toInt() : kHideItem);
  return items;
}
