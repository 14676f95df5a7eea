#pragma once
// The delegate of the report views: every cell is painted by the view
// through the function it is given. UI thread only.

#include <QStyledItemDelegate>
#include <functional>

class ClipReportDelegate final : public QStyledItemDelegate {
 public:
  using PaintCell = std::function<void(QPainter&, const QStyleOptionViewItem&, const QModelIndex&)>;

  ClipReportDelegate(PaintCell paint, QObject* parent) : QStyledItemDelegate(parent), paint_(std::move(paint)) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    paint_(*painter, option, index);
  }

 private:
  PaintCell paint_;
};
