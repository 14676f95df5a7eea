#pragma once
// Draws the still list's items in the icon views: the thumbnail stretched
// into its cell, the check box pair's half and the user marker badge at
// half size on its corners, and the label below, on the dark look.
//
// Threads: the UI thread.

#include <QImage>
#include <QStyledItemDelegate>
#include <memory>

#include "platform/win/Types.h"

class CStillListDelegate final : public QStyledItemDelegate {
 public:
  struct Look {
    INT mode = 1;
    float scaleX = 1.0F;
    float scaleY = 1.0F;
    std::shared_ptr<QImage> checkBoxes;  // 421: unchecked left, checked right
    std::shared_ptr<QImage> userBadge;   // 426
  };

  explicit CStillListDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}
  void SetLook(Look look) { look_ = std::move(look); }
  const Look& GetLook() const { return look_; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  Look look_;
};
