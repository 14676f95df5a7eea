/*
 * Lets the user view shortcuts by category and assign, unassign, check or reset them. The list
 * control holds the table being edited, and the buttons here pass their work on to it.
 * OnInitDialog must initialise the list before anything is shown; the category then reaches it
 * through OnCategoryChanged, either from the combo box or from a call posted to the event loop.
 * WriteValues applies the edited table, so edits stay in the list until then.
 */
#include "JovFilePlayer/options/pages/CPropShortCut.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "JovFilePlayer/options/pages/CShortCutListCtrl.h"

namespace {

// One row of the category box: the text shown and the mask passed to ShowCategory when it is
// selected.
struct Category {
  const char* text;
  INT mask;
};
// The numbered categories are separate bits, 1, 2 and 4, while -1 has every bit set and so covers
// them all.
constexpr Category kCategories[] = {
    {"All", -1}, {"Timeline operation", 1}, {"Edit", 2}, {"Preview", 4}, {"Still image viewer", kKBCategoryStillViewer},
};

}  // namespace

// The accelerators are kept as a reference, not a copy, so the vector must outlive the page; a
// temporary must not be passed.
CPropShortCut::CPropShortCut(IJovPlayerSetting* settings, IJovLogWriter* log,
                             const std::vector<platform::ComPtr<IJovKBAccelerator>>& accelerators, QWidget* parent)
    : CPropPage(QStringLiteral("General settings::Keyboard shortcuts"), parent),
      settings_(settings),
      log_(log),
      accelerators_(accelerators),
      categoryBox_(NamedControl(new QComboBox(this), 1096)),
      list_(NamedControl(new CShortCutListCtrl(this), 1095)),
      assignButton_(NamedControl(new QPushButton(QStringLiteral("Assign"), this), 1097)),
      unassignButton_(NamedControl(new QPushButton(QStringLiteral("Unassign"), this), 1098)) {
  setObjectName(QStringLiteral("515"));
  auto* check = NamedControl(new QPushButton(QStringLiteral("Check duplicate"), this), 1099);
  auto* restore = NamedControl(new QPushButton(QStringLiteral("Restore default"), this), 1055);
  auto* layout = new QVBoxLayout(this);
  auto* category = new QHBoxLayout();
  category->addWidget(new QLabel(QStringLiteral("Category"), this));
  category->addWidget(categoryBox_, 1);
  layout->addLayout(category);
  layout->addWidget(list_, 1);
  auto* buttons = new QHBoxLayout();
  buttons->addWidget(assignButton_);
  buttons->addWidget(unassignButton_);
  buttons->addWidget(check);
  buttons->addStretch(1);
  buttons->addWidget(restore);
  layout->addLayout(buttons);
  connect(categoryBox_, &QComboBox::currentIndexChanged, this, &CPropShortCut::OnCategoryChanged);
  connect(assignButton_, &QPushButton::clicked, this, &CPropShortCut::OnAssign);
  connect(unassignButton_, &QPushButton::clicked, this, &CPropShortCut::OnUnassign);
  connect(check, &QPushButton::clicked, this, &CPropShortCut::OnCheckDuplicate);
  connect(restore, &QPushButton::clicked, this, &CPropShortCut::OnRestoreDefault);
}

void CPropShortCut::OnInitDialog() {
  (void)list_->Init(log_.Get(), accelerators_);
  // A Qt view gets a new selection model when its model is replaced, so this connection is made
  // after Init and would have to be made again if the model changed later.
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CPropShortCut::UpdateButtons);
  // The first item added to an empty combo box becomes current and would emit currentIndexChanged,
  // running OnCategoryChanged halfway through the filling. The blocker lasts to the end of the
  // method, so setCurrentIndex below is silent too and the posted call does the first display.
  const QSignalBlocker filling(categoryBox_);
  for (const Category& category : kCategories) categoryBox_->addItem(QString::fromUtf8(category.text), category.mask);
  categoryBox_->setCurrentIndex(0);
  // Filled once the page is up, as the selection change would do.
  PostCategoryChanged();
  assignButton_->setEnabled(false);
  unassignButton_->setEnabled(false);
}

void CPropShortCut::WriteValues() { list_->Table().Apply(); }

// A zero timer runs its slot once control is back in the event loop. With the page as context
// object, the call is dropped if the page is destroyed first.
void CPropShortCut::PostCategoryChanged() { QTimer::singleShot(0, this, &CPropShortCut::OnCategoryChanged); }

void CPropShortCut::OnCategoryChanged() {
  // The index is -1 when the box has no current item, and there is no mask to show then.
  if (categoryBox_->currentIndex() < 0) return;
  list_->ShowCategory(categoryBox_->currentData().toInt());
  // Showing another category can change the selection, so the buttons are brought into line with
  // it here as well as on the selection signal.
  UpdateButtons();
}

void CPropShortCut::UpdateButtons() {
  const bool selected = list_->selectionModel()->hasSelection();
  assignButton_->setEnabled(selected);
  unassignButton_->setEnabled(selected);
}

void CPropShortCut::OnAssign() { (void)list_->AssignSelected(); }

void CPropShortCut::OnUnassign() { list_->UnassignSelected(); }

void CPropShortCut::OnCheckDuplicate() { list_->CheckDuplicates(); }

// Resets the edited table only; WriteValues is still needed to apply it. The posted call then
// shows the category selected at that time again, with the default keys.
void CPropShortCut::OnRestoreDefault() {
  list_->Table().ResetToDefault();
  PostCategoryChanged();
}
