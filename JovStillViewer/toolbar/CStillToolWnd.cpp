/*
 * Turns clicks and slider moves into posted messages: the step commands go to the frame, the size
 * commands and WM_STILL_ZOOM to the view. Zoom also arrives as WM_STILL_ZOOM and then moves the
 * slider without being posted back. The slider's position is the one place where the bar keeps the
 * zoom, and the percentage is worked out from it at each paint. Until SetViewWindow has supplied a
 * window, the size buttons and the slider post nothing.
 */
#include "JovStillViewer/toolbar/CStillToolWnd.h"

#include <QKeyEvent>
#include <QPainter>
#include <cmath>

#include "JovStillViewer/resources/StillViewerIds.h"
#include "JovStillViewer/resources/StillViewerStrings.h"
#include "platform/ui/MessageBridge.h"

namespace {

const QColor kBackground(46, 46, 46);
const QColor kText(240, 240, 240);

struct ButtonRow {
  UINT command;
  UINT strip;
};
// The order is fixed: buttons_[i] is made from row i, UpdateControls takes 0 and 1 as the step
// buttons, and LayoutControls places all four by index. A further row also needs a larger buttons_
// array and a place in the layout.
constexpr ButtonRow kButtons[] = {{ID_PREV_STILL, kPngPrevious},
                                  {ID_NEXT_STILL, kPngNext},
                                  {ID_STILL_ACTUAL_SIZE, kPngActualSize},
                                  {ID_STILL_FIT, kPngFit}};

// The tip is the part after "\r\n", and the 2 skips these two characters: "Fit\r\nFit to window"
// gives "Fit to window". A text without the break is used whole.
std::wstring TipOf(UINT command) {
  const std::wstring text = LoadStillViewerString(command);
  const std::size_t split = text.find(L"\r\n");
  return split == std::wstring::npos ? text : text.substr(split + 2);
}

}  // namespace

CStillToolWnd::CStillToolWnd(QWidget* frame, std::function<bool()> hasMarkers)
    : QWidget(frame), frame_(frame), hasMarkers_(std::move(hasMarkers)) {
  setObjectName(QStringLiteral("StillToolWnd"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  scale_ = platform::ui::GetDpiScale(platform::ui::HandleOf(this));
  QPalette colours = palette();
  colours.setColor(QPalette::Window, kBackground);
  colours.setColor(QPalette::WindowText, kText);
  colours.setColor(QPalette::Button, kBackground);
  colours.setColor(QPalette::ButtonText, kText);
  setPalette(colours);
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    auto* button = new CBmpButton(kStillViewerResources, this);
    button->setObjectName(QString::number(kButtons[i].command));
    // A picture that cannot be loaded leaves its part blank.
    (void)button->LoadImageStrip(kButtons[i].strip);
    button->SetTipText(TipOf(kButtons[i].command));
    const UINT command = kButtons[i].command;
    // view_ is read at the click, not captured, so a view window set after construction is the one
    // that gets the command.
    connect(button, &QAbstractButton::clicked, this, [this, command] {
      if (command == ID_PREV_STILL || command == ID_NEXT_STILL) {
        platform::ui::PostMessage(platform::ui::HandleOf(frame_), WM_COMMAND, command, 0);
      } else if (view_) {
        platform::ui::PostMessage(view_, WM_COMMAND, command, 0);
      }
    });
    buttons_[i] = button;
  }
  slider_ = new CDarkSliderCtrl(this);
  slider_->setObjectName(QString::number(kZoomSliderId));
  slider_->resize(static_cast<int>(160 * scale_.x), static_cast<int>(20 * scale_.y));
  slider_->setRange(0, kZoomSteps - 1);
  // Position 50 is exponent 100, shown as 100%. The signal is connected only afterwards, so
  // setting up the range and value does not run OnSliderMoved.
  slider_->setValue(50);
  connect(slider_, &QSlider::valueChanged, this, [this] { OnSliderMoved(); });
  UpdateControls();
}

CBmpButton* CStillToolWnd::Button(UINT command) const {
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    if (kButtons[i].command == command) return buttons_[i];
  }
  return nullptr;
}

// The margin is twice the top offset LayoutControls uses, which leaves about the same space above
// and below the buttons.
int CStillToolWnd::GetPreferredHeight() const {
  const int margin = static_cast<int>(20 * scale_.y);
  return buttons_[0] ? buttons_[0]->height() + margin : margin;
}

// Position 0 gives 100^0.5 = 10%, position 100 gives 100^1.5 = 1000%, and position 25 gives
// 100^0.75 = 31.6, cut to 31%.
int CStillToolWnd::ShownPercent() const {
  return static_cast<int>(std::pow(100.0, ZoomOfPosition(slider_->value()) / 100.0));
}

QString CStillToolWnd::LabelText() const { return QStringLiteral("%1%").arg(ShownPercent()); }

void CStillToolWnd::UpdateControls() {
  // An empty hasMarkers_ counts as no markers; calling it untested would throw.
  const bool stepping = hasMarkers_ && hasMarkers_();
  buttons_[0]->setEnabled(stepping);
  buttons_[1]->setEnabled(stepping);
}

void CStillToolWnd::OnSliderMoved() {
  // The message carries the exponent times 100, from 50 to 150, not the percentage.
  if (view_) platform::ui::PostMessage(view_, WM_STILL_ZOOM, static_cast<WPARAM>(ZoomOfPosition(slider_->value())), 0);
  update(labelRect_);
}

LRESULT CStillToolWnd::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_STILL_ZOOM) return 0;
  // Reverses ZoomOfPosition: an exponent of 120 becomes position 70, shown as 251%.
  const int position = static_cast<int>(wParam) - 50;
  // Without the blocker setValue would run OnSliderMoved and post the zoom back to the view. As
  // that slot stays silent, the label has to be repainted from here.
  const QSignalBlocker quiet(slider_);
  slider_->setValue(position < 0 || position >= kZoomSteps ? kZoomSteps - 1 : position);
  update(labelRect_);
  return 0;
}

// Places the controls from left to right, with a double gap between the groups. At scale 1 with
// buttons 24 wide, they start at 20, 50, 86 and 116 and the slider at 152. The label is as wide as
// "1000%", its longest text, so it need not be laid out again when the zoom changes.
void CStillToolWnd::LayoutControls() {
  const int gap = static_cast<int>(6 * scale_.x);
  const int buttonWidth = buttons_[0]->width();
  const int buttonHeight = buttons_[0]->height();
  const int y = static_cast<int>(10 * scale_.y);
  int x = static_cast<int>(20 * scale_.x);
  buttons_[0]->move(x, y);
  x += buttonWidth + gap;
  buttons_[1]->move(x, y);
  x += buttonWidth + 2 * gap;
  buttons_[2]->move(x, y);
  x += buttonWidth + gap;
  buttons_[3]->move(x, y);
  x += buttonWidth + 2 * gap;
  slider_->move(x, y + (buttonHeight - slider_->height()) / 2);
  const int labelWidth = gap + fontMetrics().horizontalAdvance(QStringLiteral("1000%"));
  labelRect_ = QRect(slider_->geometry().right() + 1, 0, labelWidth, height());
}

void CStillToolWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // WA_OpaquePaintEvent stops Qt from clearing the background, so without this fill the old digits
  // would show through the new ones.
  painter.fillRect(rect(), kBackground);
  painter.setPen(Qt::white);
  painter.drawText(labelRect_, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, LabelText());
}

void CStillToolWnd::resizeEvent(QResizeEvent* event) {
  LayoutControls();
  QWidget::resizeEvent(event);
}

void CStillToolWnd::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F4 && (event->modifiers() & Qt::AltModifier)) {
    platform::ui::PostMessage(platform::ui::HandleOf(frame_), WM_STILL_POPUP_ALT_F4, 0, 0);
    return;
  }
  QWidget::keyPressEvent(event);
}

bool CStillToolWnd::event(QEvent* event) {
  // The buttons' states are brought up to date before the pointer can reach them.
  if (event->type() == QEvent::Enter || event->type() == QEvent::Show) UpdateControls();
  // The window manager closes a top-level tool bar with Alt+F4: that too only leaves full screen.
  if (event->type() == QEvent::Close && isWindow()) {
    // Ignoring the event keeps the bar's window open, and returning true keeps it from QWidget's
    // own close handling. A bar embedded in the frame is no window and takes the normal path.
    event->ignore();
    platform::ui::PostMessage(platform::ui::HandleOf(frame_), WM_STILL_POPUP_ALT_F4, 0, 0);
    return true;
  }
  return QWidget::event(event);
}
