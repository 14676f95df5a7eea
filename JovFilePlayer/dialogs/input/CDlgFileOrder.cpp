/*
 * The vector of paths is the real order and the tree only shows it: a move swaps two entries in
 * the vector, then the whole list is rebuilt and the moved file selected again. Tree rows and
 * vector elements therefore share one index, so a selected row addresses its path directly.
 * Selection changes and rebuilds both end in the same refresh of the Up and Down buttons.
 */
#include "JovFilePlayer/dialogs/input/CDlgFileOrder.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <utility>

#include "JovFilePlayer/dialogs/input/DialogButtons.h"
#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "platform/ui/Dpi.h"
#include "platform/ui/Handle.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Services.h"

namespace {

constexpr UINT kStringFileName = 141;
constexpr UINT kStringFilePath = 208;

// Cuts after the last '/': "/a/b/clip.mov" gives "clip.mov". A path without a slash comes back
// whole, one ending in a slash gives an empty name.
QString FileNamePart(const std::wstring& path) {
  const std::size_t slash = path.rfind(L'/');
  return QString::fromStdWString(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

}  // namespace

CDlgFileOrder::CDlgFileOrder(QWidget* parent, std::vector<std::wstring> paths)
    : QDialog(parent),
      paths_(std::move(paths)),
      list_(new QTreeWidget(this)),
      up_(new QPushButton(QStringLiteral("Up"), this)),
      down_(new QPushButton(QStringLiteral("Down"), this)) {
  setObjectName(QString::number(kDialogId));
  setWindowTitle(QStringLiteral("Setting the order in which files are read"));
  const float scale = platform::ui::GetDpiScale(platform::ui::HandleOf(parent)).x;
  list_->setObjectName(QString::number(kListId));
  list_->setRootIsDecorated(false);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setHeaderLabels({QString::fromStdWString(LoadPlayerString(kStringFileName)),
                          QString::fromStdWString(LoadPlayerString(kStringFilePath))});
  list_->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  list_->header()->resizeSection(0, static_cast<int>(100 * scale));
  list_->header()->resizeSection(1, static_cast<int>(120 * scale));
  up_->setObjectName(QString::number(kUpId));
  down_->setObjectName(QString::number(kDownId));
  // Otherwise a focused Up or Down would become the dialog's default button and take Return away
  // from OK.
  for (QPushButton* button : {up_, down_}) button->setAutoDefault(false);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(
      new QLabel(QStringLiteral("Multiple files have been selected. Please set the reading order."), this));
  auto* row = new QHBoxLayout();
  row->addWidget(list_, 1);
  auto* side = new QVBoxLayout();
  side->addWidget(up_);
  side->addWidget(down_);
  side->addStretch(1);
  row->addLayout(side);
  layout->addLayout(row);
  layout->addLayout(MakeDialogButtonRow(*this, {{IDOK, QStringLiteral("OK")}}, IDOK));

  connect(list_, &QTreeWidget::itemSelectionChanged, this, &CDlgFileOrder::UpdateButtons);
  connect(up_, &QPushButton::clicked, this, [this] { Move(-1); });
  connect(down_, &QPushButton::clicked, this, [this] { Move(1); });
  connect(DialogButtonOf(*this, IDOK), &QPushButton::clicked, this, &QDialog::accept);
  Fill(-1);
}

int CDlgFileOrder::DoModal() {
  return platform::ui::CurrentServices().modal->Run(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}

// topLevelItem gives null for an index out of range, so -1 or an empty list simply leaves nothing
// selected.
void CDlgFileOrder::Fill(int selected) {
  list_->clear();
  for (const std::wstring& path : paths_)
    list_->addTopLevelItem(new QTreeWidgetItem({FileNamePart(path), QString::fromStdWString(path)}));
  if (QTreeWidgetItem* item = list_->topLevelItem(selected)) {
    list_->setCurrentItem(item);
    item->setSelected(true);
  }
  // Called directly too, since a rebuild that selects nothing need not signal a selection change.
  UpdateButtons();
}

int CDlgFileOrder::SelectedRow() const {
  const QList<QTreeWidgetItem*> selection = list_->selectedItems();
  return selection.isEmpty() ? -1 : list_->indexOfTopLevelItem(selection.front());
}

void CDlgFileOrder::UpdateButtons() {
  const int row = SelectedRow();
  // With three files, row 0 allows only Down, row 1 both and row 2 only Up; no selection (-1)
  // allows neither.
  up_->setEnabled(row > 0);
  down_->setEnabled(row >= 0 && row + 1 < static_cast<int>(paths_.size()));
}

void CDlgFileOrder::Move(int step) {
  const int row = SelectedRow();
  const int other = row + step;
  // row needs its own test: with nothing selected, Down gives -1 + 1 = 0, which alone would pass
  // as a valid neighbour.
  if (row < 0 || other < 0 || other >= static_cast<int>(paths_.size())) return;
  std::swap(paths_[static_cast<std::size_t>(row)], paths_[static_cast<std::size_t>(other)]);
  Fill(other);
  list_->setFocus(Qt::OtherFocusReason);
}
