#pragma once
// The still list's details view: a table over the details model, laid over
// the list's window while the list is in the details mode. It draws its
// cells itself (check box, small thumbnail, text) and hands the list's
// actions back to the list: check box clicks, the jump on a double click,
// the still menu, the drag of still files.
//
// Threads: the UI thread.

#include <QStyledItemDelegate>
#include <QTableView>

#include "JovFilePlayer/lists/still/CStillListDetailsModel.h"
#include "JovFilePlayer/lists/still/StillDetailsGeometry.h"

class CStillListCtrl;

class CStillListDetailsView final : public QTableView {
 public:
  CStillListDetailsView(CStillListCtrl& list, CStillListDetailsModel& model, float scaleX, float scaleY);

  CStillListDetailsModel& DetailsModel() const { return model_; }
  // The layout of a cell as it is drawn and clicked.
  StillDetailsCellGeometry CellGeometry(const QModelIndex& index) const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;

 private:
  CStillListCtrl& list_;
  CStillListDetailsModel& model_;
  float scaleX_;
  float scaleY_;
};

class CStillListDetailsDelegate final : public QStyledItemDelegate {
 public:
  explicit CStillListDetailsDelegate(CStillListDetailsView& view) : QStyledItemDelegate(&view), view_(view) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  CStillListDetailsView& view_;
};
