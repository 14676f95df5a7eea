// The in/out list's mouse: thumbnail clicks that play, check-box clicks,
// double clicks that jump, the context menu and drag ordering.

#include <QApplication>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMouseEvent>

#include "JovFilePlayer/lists/inout/CInOutListCtrl.h"
#include "JovFilePlayer/lists/inout/InOutListColumns.h"

namespace {

// Menu groups joined by separators; an empty group leaves no separator.
void AddGroups(QMenu& menu, const std::vector<std::vector<QAction*>>& groups) {
  // Becomes false once a group has been added, so a leading empty group, such as the order group
  // when it is left out, does not put a separator at the top of the menu.
  bool first = true;
  for (const auto& group : groups) {
    if (group.empty()) continue;
    if (!first) menu.addSeparator();
    for (QAction* action : group) menu.addAction(action);
    first = false;
  }
}

}  // namespace

// Only the IN and OUT pictures count as hits; an overlay picture does not. The rectangle comes
// from the same CellGeometry that the delegate draws with, so clicks and drawing agree.
bool CInOutListCtrl::HitThumbnail(const QModelIndex& index, QPoint point) const {
  const INT id = model_->ColumnId(index.column());
  if (id != kInOutColumnIn && id != kInOutColumnOut) return false;
  return CellGeometry(index).thumbnail.contains(point);
}

void CInOutListCtrl::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  const QModelIndex index = indexAt(point);
  // Other buttons and presses beside the rows get the plain table behaviour and never arm a drag.
  if (event->button() != Qt::LeftButton || !index.isValid()) {
    QTableView::mousePressEvent(event);
    return;
  }
  // Read before the base class handles the press and changes the selection. The click that first
  // selects a row therefore does not play; a further click on its thumbnail does.
  const bool selected = selectionModel()->isRowSelected(index.row(), {});
  if (Feature(kFeatureThumbnailPlay) && selected && HitThumbnail(index, point))
    (void)model_->PostPlayFromThumbnail(index.row(), model_->ColumnId(index.column()), platform::ui::HandleOf(this));
  // This branch returns before pressedRow_ is set, so a press on the check strip cannot turn into
  // a drag.
  if (model_->CheckBoxesOn() && model_->ColumnId(index.column()) == kInOutColumnIn &&
      CellGeometry(index).checkStrip.contains(point)) {
    // The click toggles and leaves the selection as it is.
    model_->ToggleChecked(index.row(), SelectedRows());
    viewport()->update();
    return;
  }
  // Only arms the drag. It starts in mouseMoveEvent once the pointer has moved far enough, so a
  // plain click still selects as usual.
  if (Feature(kFeatureKeepListOrder)) {
    pressedRow_ = index.row();
    pressPoint_ = point;
  }
  QTableView::mousePressEvent(event);
}

// Needs pressedRow_ to be set. Below the last row rowAt gives -1 and there is no mark. Otherwise
// the row's middle decides the side: with a row top of 40 and a height of 20, y = 50 still counts
// as the upper half and y = 51 as the lower.
std::optional<InOutInsertMark> CInOutListCtrl::MarkAt(QPoint point) const {
  const int hovered = rowAt(point.y());
  if (hovered < 0) return std::nullopt;
  const bool below = point.y() > rowViewportPosition(hovered) + rowHeight(hovered) / 2;
  return InsertMarkFor(pressedRow_, hovered, below);
}

void CInOutListCtrl::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  // The distance matters only for the start; once dragging_ is set, moving back near the press
  // point keeps the drag alive. The base class does not see these moves, so it cannot extend the
  // selection during a drag.
  if (pressedRow_ >= 0 && (event->buttons() & Qt::LeftButton) &&
      (dragging_ || (point - pressPoint_).manhattanLength() >= QApplication::startDragDistance())) {
    if (!dragging_) {
      dragging_ = true;
      grabMouse();
    }
    insertMark_ = MarkAt(point);
    viewport()->setCursor(insertMark_ ? Qt::ArrowCursor : Qt::ForbiddenCursor);
    viewport()->update();
    return;
  }
  QTableView::mouseMoveEvent(event);
}

void CInOutListCtrl::mouseReleaseEvent(QMouseEvent* event) {
  // Without a drag the release only disarms pressedRow_ and finishes the click in the base class.
  if (dragging_ && event->button() == Qt::LeftButton) {
    EndDrag(event->position().toPoint(), true);
    return;
  }
  pressedRow_ = -1;
  QTableView::mouseReleaseEvent(event);
}

// The drop uses the mark of the last move, not the release point. Mark and row are copied first
// because the drag state is cleared before the model is touched, so repaints caused by MoveRow no
// longer show a mark.
void CInOutListCtrl::EndDrag(QPoint, bool drop) {
  releaseMouse();
  viewport()->unsetCursor();
  const std::optional<InOutInsertMark> mark = insertMark_;
  const int dragged = pressedRow_;
  insertMark_.reset();
  dragging_ = false;
  pressedRow_ = -1;
  viewport()->update();
  if (!drop || !mark) return;
  const int target = DropTargetOf(*mark);
  if (FAILED(model_->MoveRow(dragged, target))) return;
  // The model reports changed contents, not moved rows, so the selection would stay on the old row
  // number. It is set anew on the row where the dragged range ended up.
  const int moved = RowAfterMove(dragged, target);
  clearSelection();
  selectionModel()->setCurrentIndex(model_->index(moved, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void CInOutListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton && index.isValid())
    (void)model_->PostJumpToRow(index.row(), platform::ui::HandleOf(this));
  QTableView::mouseDoubleClickEvent(event);
}

void CInOutListCtrl::contextMenuEvent(QContextMenuEvent* event) {
  // indexAt expects viewport coordinates, hence the mapping from the global position. Beside the
  // rows no menu opens.
  if (indexAt(viewport()->mapFromGlobal(event->globalPos())).isValid()) OpenContextMenu(event->globalPos());
}

QMenu* CInOutListCtrl::OpenContextMenu(QPoint global) {
  // At most one menu exists at a time, shared with OpenColumnMenu. The QPointer turns null if the
  // menu has already been destroyed, and deleting null does nothing.
  delete menu_.data();
  menu_ = new QMenu(this);
  std::vector<QAction*> order;
  // With the user's own order kept, the model's SetSort does nothing, so the sort commands are not
  // offered.
  if (!Feature(kFeatureKeepListOrder)) {
    auto* sub = new QMenu(QStringLiteral("&Order"), menu_);
    AddGroups(*sub,
              {{commands_.Find(kCommandSortIn), commands_.Find(kCommandSortOut), commands_.Find(kCommandSortDuration)},
               {commands_.Find(kCommandAscending), commands_.Find(kCommandDescending)}});
    // The submenu's commands are refreshed on their own here; the later call is made for the outer
    // menu.
    commands_.UpdateBeforeShowing(*sub);
    order.push_back(sub->menuAction());
  }
  std::vector<QAction*> selection{commands_.Find(kCommandSelectAll)};
  if (model_->CheckBoxesOn()) {
    selection.push_back(commands_.Find(kCommandCheckAll));
    selection.push_back(commands_.Find(kCommandUncheckAll));
  }
  std::vector<QAction*> overlay;
  if (Feature(kFeatureImageOverlay)) overlay.push_back(commands_.Find(kCommandSetOverlay));
  AddGroups(*menu_, {order, selection, {commands_.Find(kCommandDelete), commands_.Find(kCommandRemoveAll)}, overlay});
  commands_.UpdateBeforeShowing(*menu_);
  if (accelerator_) accelerator_->UpdateMenuText(menu_);
  menu_->popup(global);
  return menu_;
}
