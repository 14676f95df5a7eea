/*
 * Shows the timeline's buttons in a two-column table: picture and text, then the word for shown or
 * hidden. The control hands its list to the model, which answers the view's questions from it.
 * Setup has to run before the rows are shown, since it sets the picture size and the two words.
 * Rows are held through pointers, so a change made inside a row appears after RefreshRows, while a
 * new list goes through SetRows.
 */
#include "JovFilePlayer/timeline/buttons/CTLButtonListCtrl.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPixmap>

#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "common/ui/ScaledUiFont.h"

namespace {

constexpr UINT kButtonColumnText = 252;
constexpr UINT kShownColumnText = 253;
constexpr UINT kShowText = 254;
constexpr UINT kHideText = 255;

QString Text(UINT id) { return QString::fromStdWString(LoadPlayerString(id)); }

}  // namespace

class TLButtonListModel final : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  APP_CONDITION_TLBUTTON_LIST rows;
  QString show;
  QString hide;
  QSize cell;

  void Reset(APP_CONDITION_TLBUTTON_LIST replacement) {
    beginResetModel();
    // The swap has to lie between the two reset calls, so that the view drops its old indexes and
    // asks for the row count again.
    rows = std::move(replacement);
    endResetModel();
  }
  void Refresh() {
    // Covers both columns of all rows; with no rows there is no last index to name.
    if (!rows.empty()) emit dataChanged(index(0, 0), index(static_cast<int>(rows.size()) - 1, 1));
  }

  int rowCount(const QModelIndex& parent) const override {
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows.size());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 2; }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return Text(section == 0 ? kButtonColumnText : kShownColumnText);
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= rows.size()) return {};
    const APP_CONDITION_TLBUTTON_PTR& row = rows[static_cast<std::size_t>(index.row())];
    if (!row) return {};
    switch (role) {
      case Qt::DisplayRole:
        if (index.column() == 0) return QString::fromStdWString(row->text);
        return row->show ? show : hide;
      case Qt::ForegroundRole:
        // A shown row is opaque black, a hidden one takes the control's own colour.
        return QColor::fromRgba(row->show ? 0xFF000000 : CTLButtonListCtrl::kHiddenText);
      case Qt::DecorationRole:
        if (index.column() != 0 || !row->image || row->image->isNull()) return {};
        // Scaled to fit inside the cell with its proportions kept: a 200 x 100 picture in a 50 x
        // 50 cell becomes 50 x 25.
        return QPixmap::fromImage(row->image->scaled(cell, Qt::KeepAspectRatio, Qt::SmoothTransformation));
      case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
      default:
        return {};
    }
  }
};

// The model is a child of the view, so Qt deletes it along with the view.
CTLButtonListCtrl::CTLButtonListCtrl(QWidget* parent) : QTableView(parent), model_(new TLButtonListModel(this)) {
  setModel(model_);
}

CTLButtonListCtrl::~CTLButtonListCtrl() = default;

void CTLButtonListCtrl::Setup() {
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  GetDpiScale(platform::ui::HandleOf(this), scaleX, scaleY);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setShowGrid(true);
  setWordWrap(false);
  verticalHeader()->hide();
  // Sizes are scaled to the display and cut to whole pixels. Icon size and row height both come
  // from this cell, so a picture fits its row.
  model_->cell = QSize(static_cast<int>(kImageCellWidth * scaleX), static_cast<int>(kImageCellHeight * scaleY));
  setIconSize(model_->cell);
  verticalHeader()->setDefaultSectionSize(model_->cell.height());
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setColumnWidth(0, static_cast<int>(kButtonColumnWidth * scaleX));
  setColumnWidth(1, static_cast<int>(kShownColumnWidth * scaleX));
  model_->show = Text(kShowText);
  model_->hide = Text(kHideText);
}

void CTLButtonListCtrl::SetRows(APP_CONDITION_TLBUTTON_LIST rows) { model_->Reset(std::move(rows)); }

const APP_CONDITION_TLBUTTON_LIST& CTLButtonListCtrl::Rows() const { return model_->rows; }

void CTLButtonListCtrl::RefreshRows() { model_->Refresh(); }
