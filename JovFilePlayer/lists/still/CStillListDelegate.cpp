/*
 * Paints one item of the icon views from the model's roles and the current look, and tells the
 * view how much room an item takes. Painting goes from back to front: dark ground, selection
 * frame, thumbnail, check box, badge, label. Sizes come from the look's mode and scales both here
 * and in the size hint, so the two must be read from the same look to fit together.
 */
#include "JovFilePlayer/lists/still/CStillListDelegate.h"

#include <QPainter>

#include "JovFilePlayer/lists/still/CStillListModel.h"
#include "JovFilePlayer/lists/still/StillListGeometry.h"

namespace {

const QColor kText(0xF0, 0xF0, 0xF0);
const QColor kBackground(0x20, 0x20, 0x20);

}  // namespace

void CStillListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const bool selected = option.state & QStyle::State_Selected;
  const bool focused = option.state & QStyle::State_HasFocus;
  const QPalette& palette = option.palette;
  // A selected item uses the highlight colours in an active window and the button colours in an
  // inactive one; others keep the fixed dark look.
  const QColor background = !selected ? kBackground
                                      : (option.state & QStyle::State_Active ? palette.color(QPalette::Highlight)
                                                                             : palette.color(QPalette::Button));
  const QColor text = !selected ? kText
                                : (option.state & QStyle::State_Active ? palette.color(QPalette::HighlightedText)
                                                                       : palette.color(QPalette::ButtonText));
  painter->save();
  painter->fillRect(option.rect, kBackground);
  const QSize itemSize = StillItemSize(look_.mode, look_.scaleX, look_.scaleY);
  const QRect cell = StillThumbnailCell(option.rect, itemSize);
  // Filled before the thumbnail, which then covers all but a rim of 2 pixels: a 100 by 80 cell
  // gets a 104 by 84 fill.
  if (selected) painter->fillRect(cell.adjusted(-2, -2, 2, 2), background);
  const QImage thumbnail = qvariant_cast<QImage>(index.data(CStillListModel::kThumbnailRole));
  // Check box and badge wait for the thumbnail too, so an item without one shows just its label.
  if (!thumbnail.isNull()) {
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(cell, thumbnail);
    const QVariant check = index.data(Qt::CheckStateRole);
    if (check.isValid() && look_.checkBoxes) {
      const int half = look_.checkBoxes->width() / 2;
      // The picture holds both states side by side: at 32 pixels wide, checked is copied from x =
      // 16 and unchecked from x = 0.
      const QRect source(check.toInt() == Qt::Checked ? half : 0, 0, half, look_.checkBoxes->height());
      painter->drawImage(StillCheckBoxSquare(cell, look_.scaleX, look_.scaleY), *look_.checkBoxes, source);
    }
    if (index.data(CStillListModel::kUserMarkerRole).toBool() && look_.userBadge) {
      const QSize badge(static_cast<int>(16 * look_.scaleX), static_cast<int>(16 * look_.scaleY));
      // QRect::right() is the last pixel inside, hence the + 1: a cell from 0 to 99 with a 24
      // pixel badge puts it at 76 to 99, flush with the corner.
      painter->drawImage(QRect(QPoint(cell.right() - badge.width() + 1, cell.top()), badge), *look_.userBadge);
    }
  }
  const QRect label(option.rect.left(), cell.bottom() + 4, option.rect.width(),
                    option.rect.bottom() - cell.bottom() - 4);
  painter->fillRect(label, selected ? background : kBackground);
  painter->setPen(text);
  painter->drawText(label, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere, index.data().toString());
  if (focused) {
    painter->setPen(QPen(text, 1, Qt::DotLine));
    // A one pixel outline is drawn one pixel beyond the rectangle's width and height, so it is
    // shrunk to stay inside the label.
    painter->drawRect(label.adjusted(0, 0, -1, -1));
  }
  painter->restore();
}

QSize CStillListDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return StillIconSpacing(look_.mode, look_.scaleX, look_.scaleY);
}
