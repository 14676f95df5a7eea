#include "JovFilePlayer/options/pages/CShortCutListCtrl.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPalette>
#include <algorithm>

#include "JovFilePlayer/dialogs/shortcut/CDlgAssignShortCut.h"
#include "common/ui/CenteredMessageBox.h"
#include "common/ui/ScaledUiFont.h"
#include "platform/ui/Handle.h"
#include "platform/ui/MessageBox.h"

namespace {

struct ColumnFace {
  const char* title;
  int width;
};
constexpr ColumnFace kColumns[ShortCutTable::kColumnCount] = {
    {"Action", 150}, {"Key assignment", 70}, {"Shift", 50}, {"Ctrl", 50}, {"Alt", 50}, {"Details", 300},
};
constexpr QRgb kOddRow = 0xFFF7F7F7;
constexpr QRgb kSelectedFocused = 0xFF3399FF;
constexpr QRgb kSelectedUnfocused = 0xFFC0C0C0;

}  // namespace

class ShortCutListModel final : public QAbstractTableModel {
 public:
  ShortCutListModel(QObject* parent, const ShortCutTable& table) : QAbstractTableModel(parent), table_(table) {}

  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(table_.Rows().size());
  }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : ShortCutTable::kColumnCount;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    if (role == Qt::BackgroundRole) return index.row() % 2 ? QColor::fromRgb(kOddRow) : QColor(Qt::white);
    if (role != Qt::DisplayRole) return {};
    const auto& record = *table_.Rows()[static_cast<size_t>(index.row())];
    return QString::fromStdWString(ShortCutTable::CellText(record, static_cast<ShortCutTable::Column>(index.column())));
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ShortCutTable::kColumnCount)
      return {};
    return QString::fromUtf8(kColumns[section].title);
  }
  void Reset() {
    beginResetModel();
    endResetModel();
  }
  void Refresh() {
    if (rowCount({}) > 0) emit dataChanged(index(0, 0), index(rowCount({}) - 1, ShortCutTable::kColumnCount - 1));
  }

 private:
  const ShortCutTable& table_;
};

CShortCutListCtrl::CShortCutListCtrl(QWidget* parent)
    : QTableView(parent), model_(new ShortCutListModel(this, table_)) {
  setModel(model_);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setShowGrid(false);
  setWordWrap(false);
  setTextElideMode(Qt::ElideRight);
  verticalHeader()->hide();
  QPalette colours = palette();
  colours.setColor(QPalette::Active, QPalette::Highlight, QColor::fromRgb(kSelectedFocused));
  colours.setColor(QPalette::Inactive, QPalette::Highlight, QColor::fromRgb(kSelectedUnfocused));
  setPalette(colours);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setSortIndicatorShown(true);
  horizontalHeader()->setSectionsClickable(true);
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &CShortCutListCtrl::SortByColumn);
  connect(this, &QAbstractItemView::doubleClicked, this, [this] { (void)AssignSelected(); });
}

CShortCutListCtrl::~CShortCutListCtrl() = default;

HRESULT CShortCutListCtrl::Init(IJovLogWriter* log,
                                const std::vector<platform::ComPtr<IJovKBAccelerator>>& accelerators) {
  log_ = CJovLog(log);
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  GetDpiScale(platform::ui::HandleOf(this), scaleX, scaleY);
  for (int column = 0; column < ShortCutTable::kColumnCount; ++column)
    setColumnWidth(column, static_cast<int>(static_cast<float>(kColumns[column].width) * scaleX));
  return table_.Init(accelerators);
}

std::shared_ptr<_JOV_KB_ACCEL_SETTING> CShortCutListCtrl::FirstSelected() const {
  QModelIndexList selected = selectionModel()->selectedRows();
  if (selected.isEmpty()) return nullptr;
  std::sort(selected.begin(), selected.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  return table_.Rows()[static_cast<size_t>(selected.first().row())];
}

void CShortCutListCtrl::Reselect(const std::shared_ptr<_JOV_KB_ACCEL_SETTING>& record) {
  const auto& rows = table_.Rows();
  const auto found = std::find(rows.begin(), rows.end(), record);
  if (!record || found == rows.end()) return;
  const QModelIndex index = model_->index(static_cast<int>(found - rows.begin()), 0);
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(index);
}

void CShortCutListCtrl::ShowCategory(INT mask) {
  const auto remembered = FirstSelected();
  clearSelection();
  table_.ShowCategory(mask);
  model_->Reset();
  horizontalHeader()->setSortIndicator(ShortCutTable::kAction, Qt::AscendingOrder);
  Reselect(remembered);
}

void CShortCutListCtrl::SortByColumn(int column) {
  const auto remembered = FirstSelected();
  clearSelection();
  QHeaderView& header = *horizontalHeader();
  const bool ascending =
      !(header.sortIndicatorSection() == column && header.sortIndicatorOrder() == Qt::AscendingOrder);
  table_.Sort(static_cast<ShortCutTable::Column>(column), ascending);
  header.setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
  model_->Reset();
  Reselect(remembered);
}

HRESULT CShortCutListCtrl::AssignSelected() {
  const auto record = FirstSelected();
  if (!record) return E_FAIL;
  CDlgAssignShortCut dialog(this, record);
  if (dialog.DoModal() == IDOK) RefreshKeyText(*record);
  model_->Refresh();
  return S_OK;
}

void CShortCutListCtrl::UnassignSelected() {
  const auto record = FirstSelected();
  if (!record) return;
  ShortCutTable::Unassign(*record);
  model_->Refresh();
}

void CShortCutListCtrl::CheckDuplicates() {
  size_t assigned = 0;
  const std::vector<std::wstring> pairs = table_.DuplicateTexts(&assigned);
  if (assigned < 2) return;
  const HWND owner = platform::ui::HandleOf(this);
  for (const std::wstring& text : pairs) {
    log_.Info(L"%s", text.c_str());
    ShowCenteredMessageBox(owner, text, L"Confirm", MB_OK | MB_ICONWARNING);
  }
  if (!pairs.empty()) return;
  const std::wstring none = L"There are no duplicate shortcuts";
  log_.Info(L"%s", none.c_str());
  ShowCenteredMessageBox(owner, none, L"Confirm", MB_OK | MB_ICONINFORMATION);
}

void CShortCutListCtrl::RefreshKeyText(_JOV_KB_ACCEL_SETTING& record) {
  ShortCutTable::RefreshKeyText(record);
  model_->Refresh();
}
