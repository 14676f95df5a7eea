// The in/out list's columns as the list drives them: the chooser, header
// clicks that sort and the sort arrows.

#include <QHeaderView>
#include <QMenu>

#include "JovFilePlayer/lists/inout/CInOutListCtrl.h"

QMenu* CInOutListCtrl::OpenColumnMenu(QPoint global) {
  delete menu_.data();
  menu_ = new QMenu(this);
  columns_.AddChooserItems(*menu_, [this](UINT id) { OnCommand(id); });
  menu_->popup(global);
  return menu_;
}

void CInOutListCtrl::OnHeaderClicked(int headerItem) {
  const INT id = model_->ColumnId(headerItem);
  // The header turns its own indicator on a click; the arrows follow the model's sort only.
  UpdateSortArrows();
  if (id >= 0) SetSort(id, true);
}

void CInOutListCtrl::UpdateSortArrows() {
  QHeaderView* header = horizontalHeader();
  if (model_->KeepsUserOrder() || !model_->Manager()) {
    header->setSortIndicator(-1, Qt::AscendingOrder);
    return;
  }
  const INT key = model_->SortKey();
  const int item = key >= 0 && key <= 4 ? key : 0;
  header->setSortIndicator(item < header->count() ? item : -1,
                           model_->SortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
}
