#pragma once
// The still list's details view as a table: the rows of the list's model
// (re-read with it), one column per header item (a visible column of the
// column table, in the order the items were inserted), the cell texts by
// column ID, the check state and thumbnail in the thumbnail column.
//
// Threads: the UI thread.

#include "JovFilePlayer/lists/columns/ListColumnsModel.h"
#include "JovFilePlayer/lists/still/CStillListModel.h"

class CStillListDetailsModel final : public ListColumnsModel {
 public:
  explicit CStillListDetailsModel(CStillListModel& items, QObject* parent = nullptr);

  CStillListModel& Items() const { return items_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  CStillListModel& items_;
};
