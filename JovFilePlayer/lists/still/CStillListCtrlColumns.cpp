// The details view's columns as the list drives them: the chooser's
// commands, header clicks that sort and the sort arrow.

#include <QHeaderView>
#include <QMenu>

#include "JovFilePlayer/lists/still/CStillListCtrl.h"
#include "JovFilePlayer/lists/still/StillListColumns.h"

bool CStillListCtrl::OnColumnCommand(UINT id) {
  if (!details_ || !ListColumns::IsCommand(id)) return false;
  details_->setUpdatesEnabled(false);
  columns_.OnCommand(id);
  details_->setUpdatesEnabled(true);
  return true;
}

QMenu* CStillListCtrl::OpenColumnMenu(QPoint global) {
  delete menu_.data();
  menu_ = new QMenu(this);
  columns_.AddChooserItems(*menu_, [this](UINT id) { OnCommand(id); });
  menu_->popup(global);
  return menu_;
}

void CStillListCtrl::OnHeaderClicked(int headerItem) {
  if (!model_ || !model_->Manager()) return;
  const INT id = detailsModel_->ColumnId(headerItem);
  model_->SortByHeader(id >= 0 ? id : kStillColumnFileName);
  // The header turns its own indicator on a click; the arrow follows the manager's sort only.
  UpdateSortArrows();
}

void CStillListCtrl::UpdateSortArrows() {
  QHeaderView* header = details_->horizontalHeader();
  if (!model_ || !model_->Manager() || header->count() == 0) {
    header->setSortIndicator(-1, Qt::AscendingOrder);
    return;
  }
  const int item = detailsModel_->HeaderItemOf(model_->SortKey());
  header->setSortIndicator(item >= 0 ? item : 0, model_->SortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
}
