/*
 * Shows a row vector owned by the caller in a read-only, single-selection table. The model keeps a
 * reference to that vector, so it must outlive the view, and a change to it becomes visible only
 * when the caller reports it. A change of length is reported through Reset, a change within
 * existing rows through RowsChanged.
 */
#include "JovExEncode/proppages/CPresetListCtrl.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QColor>
#include <QHeaderView>

#include "JovExEncode/resources/ExEncodeStrings.h"

namespace {

QString Text(UINT id) { return QString::fromStdWString(LoadExEncodeString(id)); }

class PresetRowModel final : public QAbstractTableModel {
 public:
  // The two state texts are loaded once here because data() runs again for every cell drawn.
  PresetRowModel(const std::vector<ExPresetRow>& rows, QObject* parent)
      : QAbstractTableModel(parent),
        rows_(rows),
        enableText_(Text(kExStringEnable)),
        disableText_(Text(kExStringDisable)) {}

  int rowCount(const QModelIndex& parent) const override {
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : CPresetListCtrl::kColumnCount;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    // The vector can already be shorter than the view believes, between the caller's change and
    // its Reset, so the row is checked against the present size.
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
    const ExPresetRow& row = rows_[static_cast<size_t>(index.row())];
    if (role == Qt::ForegroundRole) return QBrush(row.enable ? QColor(0, 0, 0) : QColor(160, 160, 160));
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
      case CPresetListCtrl::kNameColumn:
        return QString::fromStdWString(row.presetName);
      case CPresetListCtrl::kEnableColumn:
        return row.enable ? enableText_ : disableText_;
      case CPresetListCtrl::kFileColumn:
        return QString::fromStdWString(row.fileName);
      default:
        return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // In the order of the Column enum, which indexes it.
    static constexpr UINT kHeaders[] = {kExStringPresetNameColumn, kExStringEnable, kExStringFileNameColumn};
    return section >= 0 && section < CPresetListCtrl::kColumnCount ? Text(kHeaders[section]) : QVariant();
  }

  // Nothing stands between the two calls because the caller has already changed the vector; the
  // pair makes the view ask for the row count again and drop its selection.
  void Reset() {
    beginResetModel();
    endResetModel();
  }
  // Both ends are inclusive, and all columns are reported because a changed enable flag recolours
  // the whole row.
  void RowsChanged(int first, int last) {
    emit dataChanged(index(first, 0), index(last, CPresetListCtrl::kColumnCount - 1));
  }

 private:
  const std::vector<ExPresetRow>& rows_;
  const QString enableText_;
  const QString disableText_;
};

// The unchecked cast holds only while the model set in the constructor stays in place.
PresetRowModel& ModelOf(const QTableView& view) { return *static_cast<PresetRowModel*>(view.model()); }

}  // namespace

CPresetListCtrl::CPresetListCtrl(const std::vector<ExPresetRow>& rows, QWidget* parent) : QTableView(parent) {
  // A view does not own its model; passing this as the parent is what gets it deleted. Setting the
  // model also creates the selection model used below.
  setModel(new PresetRowModel(rows, this));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(true);
  setWordWrap(false);
  verticalHeader()->hide();
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void CPresetListCtrl::Reset() { ModelOf(*this).Reset(); }

void CPresetListCtrl::RowsChanged(int first, int last) { ModelOf(*this).RowsChanged(first, last); }

int CPresetListCtrl::SelectedRow() const {
  const QModelIndexList rows = selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.front().row();
}

void CPresetListCtrl::SelectRow(int row) {
  const QModelIndex index = model()->index(row, 0);
  // The Rows flag widens the selection from the one cell to its row; SelectedRow depends on it,
  // since selectedRows() counts only rows selected in all columns.
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(index);
}
