/*
 * Filters clips by colour label, using five label boxes, a "None" box and an And/Or choice. The
 * condition lives in stored_: ApplyControls fills it from the controls, ShowControls writes it
 * back to them, and filtering, saving and the condition text work from it. Checking boxes, by hand
 * or through MarkAll, therefore changes nothing in the filter until the next apply or save. Label
 * names and colours are not part of the condition; they are read from the browser settings by
 * index.
 */
#include "YolFileBrowser/finder/CFinderLabel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>

#include "YolFileBrowser/finder/FinderConditionKinds.h"
#include "YolFileBrowser/finder/FinderMessages.h"
#include "YolFileBrowser/finder/FinderStrings.h"

namespace {

// Index of the "None" box and its swatch, right after labels 0 to 4. It must equal the number of
// label flags in stored_, since loops over either one index the same boxes.
constexpr std::size_t kNoLabelBox = 5;

// Red is the lowest byte of a COLORREF, so 0xFF8000 becomes (0, 128, 255).
QColor SwatchColour(COLORREF colour) {
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

}  // namespace

CFinderLabel::CFinderLabel(QWidget* parent, std::wstring caption, int viewId, FinderItemContext context)
    : CFinderItemView(parent, std::move(caption), viewId, kFinderLabelCondition, "label", std::move(context), 130, 130),
      andButton_(new QRadioButton(QStringLiteral("And type searches"), this)),
      orButton_(new QRadioButton(QStringLiteral("Or type searches"), this)) {
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(6, 4, 6, 4);
  layout->setVerticalSpacing(2);
  for (std::size_t i = 0; i < boxes_.size(); ++i) {
    const int row = static_cast<int>(i);
    swatches_[i] = new QFrame(this);
    swatches_[i]->setObjectName(QString::number(1017 + row));
    swatches_[i]->setFixedSize(12, 12);
    swatches_[i]->setAutoFillBackground(true);
    boxes_[i] = new QCheckBox(this);
    // The swatches take ids 1017 to 1022, so the sixth box cannot go on with 1012 + 5 = 1017 and
    // has 1023 instead.
    boxes_[i]->setObjectName(QString::number(i == kNoLabelBox ? 1023 : 1012 + row));
    layout->addWidget(swatches_[i], row, 0);
    layout->addWidget(boxes_[i], row, 1);
  }
  boxes_[kNoLabelBox]->setText(QStringLiteral("None"));
  andButton_->setObjectName(QStringLiteral("1053"));
  orButton_->setObjectName(QStringLiteral("1054"));
  auto* mode = new QButtonGroup(this);
  // The button ids equal the stored mode values, 0 for "And" and 1 for "Or".
  mode->addButton(andButton_, 0);
  mode->addButton(orButton_, 1);
  layout->addWidget(andButton_, 6, 0, 1, 2);
  layout->addWidget(orButton_, 7, 0, 1, 2);
  // These calls need all boxes, swatches and radio buttons to exist, so they come last.
  ReadLabelNames();
  ShowControls();
  RebuildConditionText();
}

HRESULT CFinderLabel::FilterClips(FinderClipList& clips) {
  // Turns the stored integers into flags. With labels {0, 1, 0, 0, 0}, noLabel 1 and mode 1, the
  // rule asks for the second label or no label, and either one suffices.
  FinderLabelRule rule;
  for (std::size_t i = 0; i < rule.labels.size(); ++i) rule.labels[i] = stored_.labels[i] != 0;
  rule.noLabel = stored_.noLabel != 0;
  rule.anyLabel = stored_.mode != 0;
  FilterByLabel(clips, rule);
  RebuildConditionText();
  return S_OK;
}

HRESULT CFinderLabel::ApplyControls() {
  for (std::size_t i = 0; i < stored_.labels.size(); ++i) stored_.labels[i] = boxes_[i]->isChecked() ? 1 : 0;
  stored_.noLabel = boxes_[kNoLabelBox]->isChecked() ? 1 : 0;
  stored_.mode = andButton_->isChecked() ? 0 : 1;
  return S_OK;
}

HRESULT CFinderLabel::ClearCondition() {
  // The cleared state has every box checked, not unchecked, in "Or" mode. It equals the initial
  // value of stored_ and gives the "All" text.
  stored_ = FinderLabelData{{1, 1, 1, 1, 1}, 1, 1};
  ShowControls();
  RebuildConditionText();
  return S_OK;
}

HRESULT CFinderLabel::SaveCondition(IYolCatalogInfoCondition* list) {
  if (!list) return E_POINTER;
  ApplyControls();
  // A record is written even when everything is checked, so that loading it brings that state
  // back.
  AppendOwnRecord(list, EncodeFinderLabel(stored_));
  return S_OK;
}

HRESULT CFinderLabel::LoadCondition(IYolCatalogInfoCondition* list) {
  if (!list) return E_POINTER;
  const auto record = FindOwnRecord(list, kFinderLabelConditionLength);
  // Without a usable record the present condition and controls stay untouched.
  if (!record) return S_OK;
  const FinderLabelData loaded = *DecodeFinderLabel(*record);
  // Any non-zero flag is stored as 1, so loaded data looks the same as data taken from the boxes.
  for (std::size_t i = 0; i < stored_.labels.size(); ++i) stored_.labels[i] = loaded.labels[i] != 0 ? 1 : 0;
  stored_.noLabel = loaded.noLabel != 0 ? 1 : 0;
  // Only "And" is 0; any other mode is the "Or" that an item starts with.
  stored_.mode = loaded.mode == 0 ? 0 : 1;
  ShowControls();
  RebuildConditionText();
  return S_OK;
}

LRESULT CFinderLabel::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  if (message == kFinderLabelsChangedMessage) {
    ReadLabelNames();
    update();
  } else if (message == WM_COMMAND && wParam == kFinderMarkAllLabelsCommand) {
    MarkAll(true);
  } else if (message == WM_COMMAND && wParam == kFinderUnmarkAllLabelsCommand) {
    MarkAll(false);
  }
  return 0;
}

// Check boxes leave right-button releases to their parent, so a release on
// a box opens the menu here as well.
void CFinderLabel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) OpenContextMenu();
  CFinderItemView::mouseReleaseEvent(event);
}

// Checking one radio button unchecks the other, as both are in one exclusive group, so a single
// call sets the mode.
void CFinderLabel::ShowControls() {
  for (std::size_t i = 0; i < stored_.labels.size(); ++i) boxes_[i]->setChecked(stored_.labels[i] != 0);
  boxes_[kNoLabelBox]->setChecked(stored_.noLabel != 0);
  (stored_.mode == 0 ? andButton_ : orButton_)->setChecked(true);
}

void CFinderLabel::ReadLabelNames() {
  for (std::size_t i = 0; i < kNoLabelBox; ++i) {
    const INT index = static_cast<INT>(i);
    // Without settings the five labels show an empty name and a black swatch.
    const CBrowserSetting* settings = context_.settings.get();
    const LPCWSTR title = settings ? settings->GetLabelTitle(index) : nullptr;
    boxes_[i]->setText(QString::fromWCharArray(title ? title : L""));
    QPalette colours = swatches_[i]->palette();
    colours.setColor(QPalette::Window, SwatchColour(settings ? settings->GetLabelColor(index) : 0));
    swatches_[i]->setPalette(colours);
  }
  // The "None" swatch has no colour in the settings and is always white.
  QPalette white = swatches_[kNoLabelBox]->palette();
  white.setColor(QPalette::Window, Qt::white);
  swatches_[kNoLabelBox]->setPalette(white);
}

void CFinderLabel::MarkAll(bool checked) {
  for (QCheckBox* box : boxes_) box->setChecked(checked);
}

void CFinderLabel::OpenContextMenu() {
  // The menu is built at the first right-button release and reused afterwards; this view owns it
  // as its Qt parent.
  if (!menu_) {
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("FinderLabel"));
    QObject::connect(menu_->addAction(QStringLiteral("&Mark all items")), &QAction::triggered, this,
                     [this] { MarkAll(true); });
    QObject::connect(menu_->addAction(QStringLiteral("&Unmark all items")), &QAction::triggered, this,
                     [this] { MarkAll(false); });
  }
  // popup returns at once, unlike exec, so the choice arrives later through the connected actions.
  menu_->popup(QCursor::pos());
}

// Builds the text from stored_, not from the boxes. With the first and third labels titled "Red"
// and "Blue", it is the caption followed by " : Red, Blue, ". Each name brings its own trailing
// separator, the last one too. The And/Or mode does not show in the text.
void CFinderLabel::RebuildConditionText() {
  const bool all = stored_.noLabel != 0 &&
                   std::all_of(stored_.labels.begin(), stored_.labels.end(), [](INT flag) { return flag != 0; });
  conditionText_ = caption_ + L" : ";
  if (all) {
    conditionText_ += FinderString(kStringAll);
    return;
  }
  for (std::size_t i = 0; i < stored_.labels.size(); ++i) {
    if (!stored_.labels[i]) continue;
    const LPCWSTR title = context_.settings ? context_.settings->GetLabelTitle(static_cast<INT>(i)) : nullptr;
    conditionText_ += std::wstring(title ? title : L"") + L", ";
  }
  if (stored_.noLabel) conditionText_ += FinderString(kStringNoLabel) + L", ";
}
