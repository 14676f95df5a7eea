#pragma once
// Draws the in/out list's cells: the row's background by its selection and
// the list's focus, the check box, the thumbnail with the play icon over a
// selected row's IN and OUT pictures (feature 11), and the text.
//
// Threads: the UI thread.

#include <QStyledItemDelegate>

class CInOutListCtrl;

class CInOutListDelegate final : public QStyledItemDelegate {
 public:
  CInOutListDelegate(CInOutListCtrl& list, QObject* parent) : QStyledItemDelegate(parent), list_(list) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  CInOutListCtrl& list_;
};
