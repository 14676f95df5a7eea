/*
 * Shows the details table and turns mouse input on it into calls on the list and its model.
 * Presses and painting both take their layout from CellGeometry, so the check box that is drawn
 * and the strip that reacts to a click agree. Menus and drags are handed to the list, which treats
 * them as it does in the icon views. The list and the model are held by reference and must outlive
 * the view.
 */
#include "JovFilePlayer/lists/still/CStillListDetailsView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>

#include "JovFilePlayer/lists/columns/ListTableLook.h"
#include "JovFilePlayer/lists/still/CStillListCtrl.h"
#include "JovFilePlayer/lists/still/StillListColumns.h"

namespace {

// Asks the style for its own indicator size, since the same style draws the box later.
QSize CheckBoxSize(const QWidget& widget) {
  const QStyle* style = widget.style();
  return QSize(style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &widget),
               style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, &widget));
}

}  // namespace

CStillListDetailsView::CStillListDetailsView(CStillListCtrl& list, CStillListDetailsModel& model, float scaleX,
                                             float scaleY)
    : QTableView(&list), list_(list), model_(model), scaleX_(scaleX), scaleY_(scaleY) {
  setModel(&model_);
  setItemDelegate(new CStillListDetailsDelegate(*this));
  SetUpListTable(*this);
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
  verticalHeader()->setDefaultSectionSize(StillDetailsRowHeight(fontMetrics().height(), scaleY_));
}

// The cell's rectangle is in viewport coordinates, like mouse positions and the painter's option,
// so the result serves both without conversion.
StillDetailsCellGeometry CStillListDetailsView::CellGeometry(const QModelIndex& index) const {
  return LayoutStillDetailsCell(visualRect(index), model_.ColumnId(index.column()), model_.Items().CheckBoxesShown(),
                                CheckBoxSize(*this), scaleX_, scaleY_);
}

void CStillListDetailsView::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  const QModelIndex index = indexAt(point);
  if (index.isValid() && event->button() == Qt::LeftButton && CellGeometry(index).checkStrip.contains(point)) {
    // Returns without the base class, so that a click on the check strip leaves the selection
    // alone; the selected rows are handed over along with the clicked one.
    model_.Items().ToggleChecked(index.row(), list_.SelectedRows());
    return;
  }
  QTableView::mousePressEvent(event);
}

void CStillListDetailsView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  // The jump is posted with the list's window handle, not this view's, so the two views send it
  // alike.
  if (index.isValid()) (void)model_.Items().PostJumpToRow(index.row(), platform::ui::HandleOf(&list_));
  QTableView::mouseDoubleClickEvent(event);
}

void CStillListDetailsView::contextMenuEvent(QContextMenuEvent* event) { list_.OpenContextMenu(event->globalPos()); }

void CStillListDetailsView::startDrag(Qt::DropActions) { list_.DragSelectedStills(); }

// Draws the whole cell itself, in the order ground, check box, thumbnail, caption. An empty
// rectangle in the geometry means that the cell has no such part.
void CStillListDetailsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
  const bool selected = (option.state & QStyle::State_Selected) != 0;
  const bool active = (option.state & QStyle::State_Active) != 0;
  QColor background = kListBackground;
  QColor text = kListText;
  if (selected) {
    // Selection colours come from the application's palette, not from the option's.
    const QPalette& colours = QApplication::palette();
    background = active ? colours.color(QPalette::Highlight) : colours.color(QPalette::Button);
    text = active ? colours.color(QPalette::HighlightedText) : colours.color(QPalette::ButtonText);
  }
  painter->save();
  painter->fillRect(option.rect, background);
  const StillDetailsCellGeometry geometry = view_.CellGeometry(index);
  if (!geometry.checkBox.isEmpty()) {
    QStyleOptionButton box;
    box.rect = geometry.checkBox;
    // The enabled state has to be given, as the style would otherwise draw the box greyed.
    box.state = QStyle::State_Enabled |
                (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
    view_.style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, &view_);
  }
  if (!geometry.thumbnail.isEmpty()) {
    const QVariant thumbnail = index.data(CStillListModel::kThumbnailRole);
    // A cell whose model gives no image keeps the plain ground.
    if (thumbnail.canConvert<QImage>()) {
      painter->setRenderHint(QPainter::SmoothPixmapTransform);
      painter->drawImage(geometry.thumbnail, thumbnail.value<QImage>());
    }
  }
  const QString caption = index.data(Qt::DisplayRole).toString();
  if (!caption.isEmpty()) {
    const auto alignment = index.data(Qt::TextAlignmentRole).value<Qt::Alignment>();
    // The gap is measured on the left and used on the side the text leans to. With the cell at 100
    // and the text at 106 it is 6: left-aligned text starts at 106, right-aligned text ends 6
    // pixels before the right edge.
    const int gap = geometry.textLeft - option.rect.left();
    const QRect area =
        alignment & Qt::AlignRight ? option.rect.adjusted(0, 0, -gap, 0) : option.rect.adjusted(gap, 0, 0, 0);
    // A single line of text is not shortened to fit, so the clip keeps a long caption out of the
    // next column; the restore below lifts it again.
    painter->setClipRect(option.rect);
    painter->setPen(text);
    painter->setFont(option.font);
    painter->drawText(area, static_cast<int>(alignment | Qt::TextSingleLine), caption);
  }
  painter->restore();
}
