/*
 * Edits one button set through rows_, the working copy that the list control shows. OnInitDialog
 * fills it, the button handlers change it, and WriteValues stores it whole. The selected list row
 * is used directly as an index into rows_, so both must keep the same order; that is why each
 * reordering goes through ShowRows. UpdateButtons then derives the enabled state of the buttons
 * from the selection and the row count.
 */
#include "JovFilePlayer/options/pages/CPropButtonCustomize.h"

#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "JovFilePlayer/options/pages/ButtonCustomizeRows.h"
#include "JovFilePlayer/timeline/buttons/CTLButtonListCtrl.h"
#include "common/ui/ScaledUiFont.h"
#include "platform/ui/Handle.h"

namespace {

constexpr UINT kStillCaption = 340;

// Any caption id other than kStillCaption gets the main title, so the title depends on captionId
// alone and not on mainSet.
QString PageTitle(UINT captionId) {
  return captionId == kStillCaption ? QStringLiteral("General settings::Button customize (still)")
                                    : QStringLiteral("General settings::Button customize");
}

}  // namespace

CPropButtonCustomize::CPropButtonCustomize(IJovProductPlayerSetting* product, IJovPlayerSetting* settings, BOOL mainSet,
                                           UINT captionId, QWidget* parent)
    : CPropPage(PageTitle(captionId), parent),
      product_(product),
      settings_(settings),
      mainSet_(mainSet),
      list_(NamedControl(new CTLButtonListCtrl(this), 1053)),
      upButton_(NamedControl(new QPushButton(QStringLiteral("Up"), this), 1016)),
      downButton_(NamedControl(new QPushButton(QStringLiteral("Down"), this), 1034)),
      showHideButton_(NamedControl(new QPushButton(QStringLiteral("Show/Hide"), this), 1054)) {
  setObjectName(QStringLiteral("492"));
  auto* restore = NamedControl(new QPushButton(QStringLiteral("Restore default"), this), 1055);
  auto* layout = new QGridLayout(this);
  layout->addWidget(
      new QLabel(QStringLiteral("Customize the buttons. You can show/hide and change the order of the buttons."), this),
      0, 0, 1, 2);
  // The list spans all five rows beside the buttons. The empty row 4 takes the spare height, which
  // holds the restore button at the bottom, apart from the other three.
  layout->addWidget(list_, 1, 0, 5, 1);
  layout->addWidget(upButton_, 1, 1);
  layout->addWidget(downButton_, 2, 1);
  layout->addWidget(showHideButton_, 3, 1);
  layout->setRowStretch(4, 1);
  layout->addWidget(restore, 5, 1);
  layout->setColumnStretch(0, 1);
  connect(upButton_, &QPushButton::clicked, this, &CPropButtonCustomize::OnUp);
  connect(downButton_, &QPushButton::clicked, this, &CPropButtonCustomize::OnDown);
  connect(showHideButton_, &QPushButton::clicked, this, &CPropButtonCustomize::OnShowHide);
  connect(restore, &QPushButton::clicked, this, &CPropButtonCustomize::OnRestoreDefault);
  // As the dialog does: a double click posts the page the Show/Hide command.
  connect(list_, &QAbstractItemView::doubleClicked, this, [this] {
    // The zero timer runs the toggle from the event loop, after the double click has been handled.
    // OnShowHide reads the selection again, since it may have changed by then.
    if (SelectedRow() >= 0) QTimer::singleShot(0, this, &CPropButtonCustomize::OnShowHide);
  });
}

void CPropButtonCustomize::OnInitDialog() {
  // The scale has to be known before LoadButtonRows, which makes the thumbnails at that size.
  GetDpiScale(platform::ui::HandleOf(this), scaleX_, scaleY_);
  list_->Setup();
  // This binds to the selection model the list holds now. Giving the view another model later
  // would replace it and leave the buttons without selection updates.
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CPropButtonCustomize::UpdateButtons);
  rows_ = LoadButtonRows(product_.Get(), settings_.Get(), mainSet_, scaleX_, scaleY_);
  ShowRows(-1);
}

// Fails only when memory runs out.
void CPropButtonCustomize::WriteValues() {
  (void)settings_->SetConditionTLButtonList(mainSet_, StoredButtonList(rows_));
}

int CPropButtonCustomize::SelectedRow() const {
  const QModelIndexList selected = list_->selectionModel()->selectedRows();
  return selected.isEmpty() ? -1 : selected.first().row();
}

void CPropButtonCustomize::ShowRows(int selected) {
  // The rows go in first, because the index below has to refer to a row that already exists in the
  // model. A selected value of -1 skips the selection step.
  list_->SetRows(rows_);
  if (selected >= 0) {
    const QModelIndex index = list_->model()->index(selected, 0);
    list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list_->scrollTo(index);
  }
  // Called directly as well, so the buttons are right even when no selection change was signalled.
  UpdateButtons();
}

void CPropButtonCustomize::UpdateButtons() {
  const int selected = SelectedRow();
  upButton_->setEnabled(selected > 0);
  // With three rows and the last one selected, 2 + 1 < 3 is false and Down is disabled. With no
  // selection, the first test fails.
  downButton_->setEnabled(selected >= 0 && selected + 1 < static_cast<int>(rows_.size()));
  showHideButton_->setEnabled(selected >= 0);
}

void CPropButtonCustomize::Move(int offset) {
  const int selected = SelectedRow();
  // The selection moves along with the row, so repeated clicks carry the same button further. At
  // either end, or with no selection, nothing is redrawn.
  if (MoveButtonRow(rows_, selected, offset)) ShowRows(selected + offset);
}

void CPropButtonCustomize::OnUp() { Move(-1); }

void CPropButtonCustomize::OnDown() { Move(+1); }

void CPropButtonCustomize::OnShowHide() {
  const int selected = SelectedRow();
  if (selected < 0) return;
  APP_CONDITION_TLBUTTON_PTR& row = rows_[static_cast<size_t>(selected)];
  // Any nonzero flag counts as shown and becomes 0. The order does not change, so a refresh is
  // enough and the selection need not be set again.
  row->show = row->show ? 0 : 1;
  list_->RefreshRows();
  UpdateButtons();
}

void CPropButtonCustomize::OnRestoreDefault() {
  // The old rows are the source of names and pictures; they are replaced only after the new list
  // has been completely built.
  rows_ = RestoreDefaultButtonRows(product_.Get(), mainSet_, rows_);
  ShowRows(-1);
}
