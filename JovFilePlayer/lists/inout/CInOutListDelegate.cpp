/*
 * Paints one cell at a time in layers: background, check box, picture with play icon, then text.
 * The model supplies the contents through its roles, and the list supplies the geometry, focus,
 * scale and icon. Nothing is kept between cells.
 */
#include "JovFilePlayer/lists/inout/CInOutListDelegate.h"

#include <QApplication>
#include <QPainter>

#include "JovFilePlayer/lists/columns/ListTableLook.h"
#include "JovFilePlayer/lists/inout/CInOutListCtrl.h"
#include "JovFilePlayer/lists/inout/InOutListColumns.h"

void CInOutListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const CInOutListModel& model = *list_.Model();
  const INT id = model.ColumnId(index.column());
  const bool selected = (option.state & QStyle::State_Selected) != 0;
  const bool focused = list_.hasFocus();
  QColor background = kListBackground;
  QColor text = kListText;
  if (selected) {
    const QPalette& colours = QApplication::palette();
    background = focused ? colours.color(QPalette::Highlight) : colours.color(QPalette::Button);
    text = focused ? colours.color(QPalette::HighlightedText) : colours.color(QPalette::ButtonText);
  }
  painter->save();
  painter->fillRect(option.rect, background);
  const InOutCellGeometry geometry = list_.CellGeometry(index);

  // An empty rectangle in the geometry means that the cell has no such part.
  if (!geometry.checkBox.isEmpty()) {
    QStyleOptionButton box;
    box.rect = geometry.checkBox;
    box.state = QStyle::State_Enabled |
                (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
    list_.style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, &list_);
  }
  if (!geometry.thumbnail.isEmpty()) {
    const QVariant picture = index.data(CInOutListModel::kThumbnailRole);
    // The model answers with an invalid variant while there is no picture, and the area then keeps
    // the background.
    if (picture.canConvert<QImage>()) painter->drawImage(geometry.thumbnail, picture.value<QImage>());
    // Same condition as the thumbnail click in mousePressEvent, so the icon shows where a click
    // plays.
    if (selected && (id == kInOutColumnIn || id == kInOutColumnOut) && list_.Feature(kFeatureThumbnailPlay) &&
        !list_.PlayIcon().isNull()) {
      const QSize size = PlayIconSize(list_.PlayIcon().size(), list_.ScaleX(), list_.ScaleY());
      const QRect icon(geometry.thumbnail.center() - QPoint(size.width() / 2, size.height() / 2), size);
      painter->setRenderHint(QPainter::SmoothPixmapTransform);
      painter->drawImage(icon, list_.PlayIcon());
    }
  }
  const QString caption = index.data(Qt::DisplayRole).toString();
  if (!caption.isEmpty()) {
    painter->setPen(text);
    painter->setFont(option.font);
    // Qt's right() is left + width - 1: for a cell from 0 to 199 and a textLeft of 90, the width
    // is 109.
    const QRect area(geometry.textLeft, option.rect.top(), option.rect.right() - geometry.textLeft,
                     option.rect.height());
    painter->setClipRect(option.rect);
    painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
  }
  // Undoes the pen, font, clip and render hint, which would otherwise carry over into the next
  // cell.
  painter->restore();
}
