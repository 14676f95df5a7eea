/*
 * Loads the calendar settings into the page's controls in OnInitDialog and stores them again in
 * WriteValues. The displayed clip fields go through the CPropIconView base. The two combo boxes
 * map to settings differently: the month box by entry index, the group box by the data attached to
 * its entries.
 */
#include "YolFileBrowser/optionpages/CPropCalendarDateView.h"

#include <QComboBox>
#include <QLabel>
#include <utility>

CPropCalendarDateView::CPropCalendarDateView(IYolProductBrowserSetting* product,
                                             std::shared_ptr<CBrowserSetting> setting, IYolColumnTable* columnTable,
                                             QWidget* parent)
    : CPropIconView(QStringLiteral("Browser window::Calendar view mode"), product, std::move(setting), columnTable,
                    parent) {}

void CPropCalendarDateView::OnInitDialog() {
  ShowDisplayItems(Setting().GetCalendarDateViewDispItems());
  promptLabel_->setText(QStringLiteral("Select the clip information to be displayed in calendar display mode (day)"));

  // The entry's index is the stored value. A value without an entry selects
  // the first one, so that OK never stores a destination the month view
  // cannot open.
  monthMoveBox_->addItem(QStringLiteral("Calendar view (day)"));
  monthMoveBox_->addItem(QStringLiteral("Calendar report view"));
  const INT moveTo = Setting().GetCalendarMonthMoveTo();
  // With two entries, stored 0 and 1 are kept, while -1 or 2 selects entry 0.
  monthMoveBox_->setCurrentIndex(moveTo >= 0 && moveTo < monthMoveBox_->count() ? moveTo : 0);

  groupTypeBox_->addItem(QStringLiteral("By day"), 0);
  groupTypeBox_->addItem(QStringLiteral("By month"), 1);
  // findData returns -1 for a value that no entry carries, so a stored 5 ends up as "By day".
  const int groupType = groupTypeBox_->findData(Setting().GetCalReportGroupType());
  groupTypeBox_->setCurrentIndex(groupType >= 0 ? groupType : 0);
}

void CPropCalendarDateView::WriteValues() {
  Setting().SetCalendarDateViewDispItems(SelectedDisplayItems());
  Setting().SetCalendarMonthMoveTo(monthMoveBox_->currentIndex());
  Setting().SetCalReportGroupType(groupTypeBox_->currentData().toInt());
}
