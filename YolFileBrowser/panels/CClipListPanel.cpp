/*
 * Builds the list bar's controls from dialog-unit coordinates and turns their signals into posted
 * messages, settings changes or filter calls. OnInitDialogBar creates the controls first and then
 * fills the choices, since the filling code uses the widgets without checking them. What the bar
 * knows of the content window sits in content_, whose members are tested before use because they
 * may be empty. Filter text goes through a single-shot timer, and each resize or show lays the
 * filter group out again.
 */
#include "YolFileBrowser/panels/CClipListPanel.h"

#include <QComboBox>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>

#include "YolFileBrowser/panels/CClipListPanelLayout.h"
#include "YolFileBrowser/shellbase/CBmpButton.h"
#include "YolFileBrowser/views/CClipListPanelThumbnail.h"
#include "common/ui/DialogUnits.h"
#include "platform/ui/Dpi.h"
#include "platform/ui/MessageBridge.h"

namespace {

const QColor kBarBackground(0x43, 0x43, 0x43);

// The product feature that offers the clip-type choice.
constexpr INT kClipTypeChoiceFeature = 19;

constexpr UINT kPresetsPanelCommand = 32773;
constexpr UINT kClipSortChanged = 0xA00A;
constexpr UINT kClipListRefresh = 40960;

struct SortRow {
  INT column;
  bool ascending;
  INT mode;
};

// Rows appear in the choice in this order. The mode can't be computed from the column: column 2
// has modes 4 and 5, but column 5 has 12 and 13, and column 14 has 26 and 27. Within a column the
// ascending mode is even and the descending one follows it.
constexpr SortRow kSortRows[] = {
    {0, true, 0},   {0, false, 1}, {1, true, 2},   {1, false, 3},  {2, true, 4},    {2, false, 5},  {5, true, 12},
    {5, false, 13}, {6, true, 14}, {6, false, 15}, {14, true, 26}, {14, false, 27}, {38, true, 86}, {38, false, 87},
};

struct TypeRow {
  const char* text;
  INT filter;
};

// The row with -1 has to stay first: SelectFirstType picks index 0, and FillTypeChoice stores -1
// to match.
constexpr TypeRow kTypeRows[] = {{"All clips", -1}, {"Only videos", 0x50000}, {"Only still images", 0x20000}};

// One view button: its left edge in dialog units, its picture ids for three states, and the
// command a click posts to the main window. The normal picture also serves as the disabled one.
struct ViewButtonRow {
  UINT id;
  int x;
  UINT normal;
  UINT pushed;
  UINT hover;
  UINT command;
  const char* tooltip;
};

// Buttons are 12 units wide at steps of 14, so the last one spans 260 to 272 and ends before the
// type label at 282. LayOutFilterGroup takes the calendar report button as the rightmost, so a
// button added after it needs a change there too.
constexpr ViewButtonRow kViewButtons[] = {
    {CClipListPanel::kIconView, 190, 581, 609, 582, 32801, "Display clips in icon view"},
    {CClipListPanel::kThumbListView, 204, 583, 610, 584, 32800, "Display clips in thumbnail list view"},
    {CClipListPanel::kReportView, 218, 585, 589, 586, 32979, "Display clips in report view"},
    {CClipListPanel::kCalendarMonthView, 232, 665, 667, 666, 33035, "Display clips in calendar view (month)"},
    {CClipListPanel::kCalendarDayView, 246, 662, 664, 663, 33033, "Display clips in calendar view (day)"},
    {CClipListPanel::kCalendarReportView, 260, 686, 688, 687, 33054, "Displays clips in calendar report view"},
};

constexpr const char* kFilterTooltip =
    "Filter clips by entering a keyword. \n(AND search: \"A B\", OR search: \"A | B\")\nYou can also narrow down "
    "your search with exact matches by enclosing keywords in double quotation marks.";

}  // namespace

CClipListPanel::CClipListPanel(IYolProductBrowserSetting* product, std::shared_ptr<CBrowserSetting> settings,
                               IYolColumnTable* columnTable)
    : product_(product), settings_(std::move(settings)), columnTable_(columnTable) {
  // Tells Qt not to erase the background before painting, which obliges paintEvent to fill the
  // whole bar.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

CClipListPanel::~CClipListPanel() = default;

// Position and size are in dialog units and converted to pixels here. A nonzero id registers the
// widget for Control(); id 0 is for widgets that are not looked up later, such as the sort label.
template <typename Widget>
Widget* CClipListPanel::Place(Widget* widget, UINT id, int x, int y, int width, int height) {
  const QSize origin = DialogUnitsToPixels(*this, x, y);
  widget->setGeometry(QRect(QPoint(origin.width(), origin.height()), DialogUnitsToPixels(*this, width, height)));
  if (id != 0) {
    widget->setObjectName(QString::number(id));
    controls_[id] = widget;
  }
  return widget;
}

QLabel* CClipListPanel::MakeLabel(const QString& text, UINT id, int x, int y, int width, int height) {
  QLabel* label = Place(new QLabel(text, this), id, x, y, width, height);
  label->setStyleSheet(QStringLiteral("color: white"));
  return label;
}

CBmpButton* CClipListPanel::MakeButton(UINT id, int x, int y, int width, int height, UINT normal, UINT pushed,
                                       UINT hover, UINT disabled, const char* tooltip) {
  CBmpButton* button = Place(new CBmpButton(this), id, x, y, width, height);
  button->setToolTip(QString::fromUtf8(tooltip));
  // A missing picture leaves the button at its template size.
  (void)button->LoadBitmaps(normal, pushed, hover, disabled);
  return button;
}

BOOL CClipListPanel::OnInitDialogBar() {
  // Fixing the height can trigger a resize event before any control exists; LayOutFilterGroup
  // copes with that by checking for the clear button.
  setFixedHeight(DialogUnitsToPixels(*this, 556, 24).height());
  CreateControls();
  scaleX_ = platform::ui::GetDpiScale(platform::ui::HandleOf(this)).x;
  FillSortChoice();
  FillTypeChoice();
  if (!TypeOffered()) {
    Control(kTypeLabel)->hide();
    typeBox_->hide();
  }
  platform::ui::PostMessage(platform::ui::HandleOf(this), WM_UPDATE_PRESET_BUTTONS, 0, 0);
  return TRUE;
}

void CClipListPanel::CreateControls() {
  MakeButton(kShowPresets, 2, 6, 12, 14, 513, 515, 514, 512, "Show the presets panel");
  MakeButton(kHidePresets, 6, 12, 12, 14, 509, 511, 510, 508, "Hide the presets panel");
  // Both buttons post the same command; which of them is visible depends on the stored panel
  // state, not on the click.
  for (UINT id : {kShowPresets, kHidePresets}) {
    QObject::connect(static_cast<CBmpButton*>(Control(id)), &QAbstractButton::clicked, this,
                     [this] { PostToMainWindow(kPresetsPanelCommand); });
  }
  MakeLabel(QStringLiteral("Sort by :"), 0, 14, 8, 28, 8);
  sortBox_ = Place(new CClipListPanelSortBox(this), kSortChoice, 46, 6, 115, 12);
  // QComboBox emits activated only for a user's choice, so selecting an entry from code applies
  // nothing by itself; SelectSortMode therefore calls the handler explicitly.
  QObject::connect(sortBox_, &QComboBox::activated, this, [this] { OnCbnSelchangeSort(); });

  CBmpButton* size = MakeButton(kThumbnailSize, 170, 5, 12, 14, 611, 613, 612, 611, "Change the thumbnail size");
  QObject::connect(size, &QAbstractButton::clicked, this, [this] { OpenThumbnailSizePopup(); });
  for (const ViewButtonRow& row : kViewButtons) {
    CBmpButton* button =
        MakeButton(row.id, row.x, 5, 12, 14, row.normal, row.pushed, row.hover, row.normal, row.tooltip);
    QObject::connect(button, &QAbstractButton::clicked, this,
                     [this, command = row.command] { PostToMainWindow(command); });
  }

  MakeLabel(QStringLiteral("Type :"), kTypeLabel, 282, 8, 21, 8);
  typeBox_ = Place(new QComboBox(this), kTypeChoice, 307, 6, 64, 12);
  QObject::connect(typeBox_, &QComboBox::activated, this, [this] { OnTypeChanged(); });

  MakeLabel(QStringLiteral("Filter :"), kFilterLabel, 405, 8, 31, 8);
  filterBox_ = Place(new QLineEdit(this), kFilterBox, 440, 5, 91, 14);
  filterBox_->setToolTip(QString::fromUtf8(kFilterTooltip));
  // Unlike activated, textChanged also fires for changes made in code, so ClearKeywordFilter needs
  // only to empty the box for the delayed filter to run.
  QObject::connect(filterBox_, &QLineEdit::textChanged, this, [this] { OnFilterTextChanged(); });
  CBmpButton* clear = MakeButton(kClearFilter, 535, 5, 14, 14, 570, 570, 570, 569, "Clear the filter conditions");
  QObject::connect(clear, &QAbstractButton::clicked, this, [this] { ClearKeywordFilter(); });

  filterTimer_ = new QTimer(this);
  filterTimer_->setSingleShot(true);
  filterTimer_->setInterval(kKeywordFilterDelayMs);
  QObject::connect(filterTimer_, &QTimer::timeout, this, [this] { OnFilterTimer(); });
}

// Null for an unregistered id, and for every id before CreateControls has run.
QWidget* CClipListPanel::Control(UINT id) const {
  const auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : found->second;
}

bool CClipListPanel::TypeOffered() const { return product_ && product_->IsFeatureEnabled(kClipTypeChoiceFeature); }

void CClipListPanel::FillSortChoice() {
  // Drops the placeholder too, if there was one; SelectMode below adds it again when the stored
  // mode has no row of its own.
  sortBox_->clear();
  for (const SortRow& row : kSortRows) {
    std::wstring caption;
    // A caption that cannot be made stays empty.
    if (columnTable_) {
      if (row.ascending) {
        (void)columnTable_->GetAscendingCaption(row.column, &caption);
      } else {
        (void)columnTable_->GetDescendingCaption(row.column, &caption);
      }
    }
    sortBox_->addItem(QString::fromStdWString(caption), row.mode);
  }
  sortBox_->SelectMode(settings_->GetSortType());
}

void CClipListPanel::FillTypeChoice() {
  for (const TypeRow& row : kTypeRows) typeBox_->addItem(QString::fromUtf8(row.text), row.filter);
  // Every start shows all clip types, whatever was chosen last time.
  SelectFirstType();
  // Written explicitly because setting the index in code does not emit activated, so OnTypeChanged
  // does not run.
  settings_->SetClipTypeFilter(-1);
}

// Does nothing while no entry is selected, as can happen while the list is open. The mode is
// stored even if no view is there to receive the message.
void CClipListPanel::OnCbnSelchangeSort() {
  const std::optional<INT> mode = sortBox_->SelectedMode();
  if (!mode) return;
  if (content_.currentView) {
    if (const HWND view = content_.currentView())
      platform::ui::PostMessage(view, kClipSortChanged, static_cast<WPARAM>(*mode), 0);
  }
  settings_->SetSortType(*mode);
}

void CClipListPanel::SelectSortMode(INT mode) {
  sortBox_->SelectMode(mode);
  OnCbnSelchangeSort();
}

void CClipListPanel::OnTypeChanged() {
  // Stored before posting, since the refresh message itself carries no filter value.
  settings_->SetClipTypeFilter(typeBox_->currentData().toInt());
  if (content_.window) platform::ui::PostMessage(content_.window, kClipListRefresh, 0, 0);
}

void CClipListPanel::SelectFirstType() {
  if (typeBox_->count() > 0) typeBox_->setCurrentIndex(0);
}

// Starting a running timer restarts it. With keystrokes at 0, 200 and 400 ms and the 500 ms delay,
// the filter runs once, at about 900 ms.
void CClipListPanel::OnFilterTextChanged() { filterTimer_->start(); }

bool CClipListPanel::FilterTimerRunning() const { return filterTimer_ && filterTimer_->isActive(); }

// Nobody waits on a timer-driven run, hence no event to hand back.
void CClipListPanel::OnFilterTimer() { ApplyFilterText(nullptr); }

void CClipListPanel::ApplyFilterText(platform::Event* handBack) {
  if (content_.filter) {
    content_.filter(filterBox_->text().toStdWString(), handBack);
  } else if (handBack) {
    // Nobody filters, but the caller waits for the hand-back all the same.
    handBack->Set();
  }
}

void CClipListPanel::ClearKeywordFilter() {
  if (!filterBox_->text().isEmpty()) filterBox_->clear();
}

void CClipListPanel::UpdatePresetsPanelButtons() {
  QWidget* show = Control(kShowPresets);
  QWidget* hide = Control(kHidePresets);
  // The template places the two buttons apart, at (2, 6) and (6, 12). Hide is moved onto show's
  // place, and since exactly one is visible they look like a single toggle.
  hide->setGeometry(show->geometry());
  const bool panelShown = settings_->GetCatalogPanelShow() != 0;
  show->setVisible(!panelShown);
  hide->setVisible(panelShown);
  update();
}

void CClipListPanel::UpdateControlStates() {
  Control(kClearFilter)->setEnabled(!filterBox_->text().isEmpty());
  // Without a linked content window no calendar view is assumed, and the sort choice stays
  // enabled.
  const bool calendar = content_.calendarViewCurrent && content_.calendarViewCurrent();
  sortBox_->setEnabled(!calendar);
}

void CClipListPanel::OpenThumbnailSizePopup() {
  QWidget* button = Control(kThumbnailSize);
  auto* popup = new CClipListPanelThumbnail(settings_, content_.currentView, button);
  popup->ShowAt(*button);
}

void CClipListPanel::PostToMainWindow(UINT command) {
  // A widget without a parent window is its own window(); the check keeps the bar from posting the
  // command to itself.
  if (QWidget* main = window(); main && main != this)
    platform::ui::PostMessage(platform::ui::HandleOf(main), WM_COMMAND, command, 0);
}

LRESULT CClipListPanel::OnMessage(UINT message, WPARAM, LPARAM) {
  if (message == WM_UPDATE_PRESET_BUTTONS) UpdatePresetsPanelButtons();
  return 0;
}

void CClipListPanel::resizeEvent(QResizeEvent* event) {
  CInitDialogBar::resizeEvent(event);
  LayOutFilterGroup();
}

void CClipListPanel::showEvent(QShowEvent* event) {
  CInitDialogBar::showEvent(event);
  LayOutFilterGroup();
}

void CClipListPanel::LayOutFilterGroup() {
  QWidget* clear = Control(kClearFilter);
  // The clear button is created after every other control read below, so its presence means they
  // all exist.
  if (!clear) return;
  QWidget* label = Control(kFilterLabel);
  // The current geometry serves as input, so each pass starts from where the last one left the
  // filter group. The type list and the view button are only measured, not moved.
  const ClipListBarRects rects{label->geometry(), filterBox_->geometry(), clear->geometry(), typeBox_->geometry(),
                               Control(kCalendarReportView)->geometry()};
  const ClipListBarLayout layout = LayOutClipListBar(rects, width(), TypeOffered(), scaleX_);
  label->setGeometry(layout.filterLabel);
  filterBox_->setGeometry(layout.filterBox);
  clear->setGeometry(layout.clearButton);
  label->setVisible(layout.filterLabelShown);
  // Label and list share one flag so they appear and vanish together. The layout is told whether
  // the type choice is offered, as this call would otherwise undo the hiding done at start.
  Control(kTypeLabel)->setVisible(layout.typeShown);
  typeBox_->setVisible(layout.typeShown);
  update();
}

void CClipListPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kBarBackground);
}
