/*
 * Draws a button from a strip of four equally wide pictures, one for each state, at half their
 * pixel size times the display scale. Loading a strip also sizes the widget, and painting picks
 * the quarter for the current state. Hovering begins with a mouse move and ends when a timer finds
 * the cursor outside, so the owner's timer messages have to reach OnMessage.
 */
#include "common/CBmpButton.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

#include "common/PngResource.h"
#include "platform/ui/Timers.h"

CBmpButton::CBmpButton(const wchar_t* module, QWidget* parent)
    : QAbstractButton(parent), module_(module ? module : kPlayerCoreResources) {
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  scale_ = platform::ui::GetDpiScale(platform::ui::HandleOf(this));
  cursor_ = [] { return QCursor::pos(); };
}

HRESULT CBmpButton::LoadImageStrip(UINT id) {
  std::shared_ptr<QImage> strip;
  const HRESULT loaded = LoadPngResourceAsImage(module_.c_str(), id, strip);
  if (FAILED(loaded)) return loaded;
  strip_ = std::move(strip);
  // A strip of 400 by 60 at scale 1 gives a button of 50 by 30. paintEvent works out its target
  // the same way, so change both together.
  resize(static_cast<int>(static_cast<float>(strip_->width() / 4) * scale_.x * 0.5f),
         static_cast<int>(static_cast<float>(strip_->height()) * scale_.y * 0.5f));
  return loaded;
}

void CBmpButton::SetTipText(const std::wstring& text) { setToolTip(QString::fromStdWString(text)); }

// The first match wins, so a disabled button never looks pressed or hovered. The state's number is
// also the index of its quarter in the strip.
CBmpButton::State CBmpButton::CurrentState() const {
  if (!isEnabled()) return kDisabled;
  if (isDown()) return kPressed;
  if (hovering_) return kHover;
  return kNormal;
}

LRESULT CBmpButton::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_TIMER || wParam != kHoverTimer) return 0;
  if (!rect().contains(mapFromGlobal(cursor_()))) {
    platform::ui::KillTimer(platform::ui::HandleOf(this), kHoverTimer);
    hovering_ = false;
    update();
  }
  return 0;
}

void CBmpButton::paintEvent(QPaintEvent*) {
  if (!strip_) return;
  const int quarter = strip_->width() / 4;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Copied, not blended: transparent pixels come out black, as the strips expect.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  const QRect target(0, 0, static_cast<int>(static_cast<float>(quarter) * scale_.x * 0.5f),
                     static_cast<int>(static_cast<float>(strip_->height()) * scale_.y * 0.5f));
  painter.drawImage(target, *strip_, QRect(quarter * CurrentState(), 0, quarter, strip_->height()));
}

void CBmpButton::mouseMoveEvent(QMouseEvent* event) {
  // Only the move that starts the hover sets the timer; OnMessage stops it and clears the flag.
  if (!hovering_) {
    hovering_ = true;
    platform::ui::SetTimer(platform::ui::HandleOf(this), kHoverTimer, kHoverCheckMs);
    update();
  }
  QAbstractButton::mouseMoveEvent(event);
}
