/*
 * Builds a single row of sort box, filter field and type box, and lets callers set their state.
 * The filter field alone has a stretch factor, so it takes the spare width.
 */
#include "YolFileBrowser/CClipListPanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>

#include "YolFileBrowser/BrowserShellStrings.h"

CClipListPanel::CClipListPanel(IYolProductBrowserSetting*, std::shared_ptr<CBrowserSetting> settings, IYolColumnTable*)
    : settings_(std::move(settings)),
      sortBox_(new QComboBox(this)),
      filterBox_(new QLineEdit(this)),
      typeBox_(new QComboBox(this)) {
  setMinimumHeight(32);
  sortBox_->setObjectName(QStringLiteral("Sort by"));
  filterBox_->setObjectName(QStringLiteral("Filter"));
  typeBox_->setObjectName(QStringLiteral("Type"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(2, 2, 2, 2);
  row->addWidget(sortBox_);
  row->addWidget(filterBox_, 1);
  row->addWidget(typeBox_);
}

void CClipListPanel::ApplySortSelection() { settings_->SetSortType(settings_->GetSortType()); }

void CClipListPanel::SelectSortMode(INT mode) {
  // The lookup goes by item data, and -1 means that no entry carries this mode.
  int entry = sortBox_->findData(mode);
  if (entry < 0) {
    const QString other = QString::fromStdWString(BrowserShellString(kStringOtherSort));
    // Searching by text first lets a second unknown mode reuse the entry instead of adding a
    // duplicate.
    entry = sortBox_->findText(other);
    if (entry < 0) {
      sortBox_->addItem(other);
      // The new entry is last: with three entries before, it gets index 3.
      entry = sortBox_->count() - 1;
    }
  }
  sortBox_->setCurrentIndex(entry);
}

void CClipListPanel::ClearKeywordFilter() {
  if (!filterBox_->text().isEmpty()) filterBox_->clear();
}

void CClipListPanel::SelectFirstType() {
  if (typeBox_->count() > 0) typeBox_->setCurrentIndex(0);
}
