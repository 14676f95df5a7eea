/*
 * Shows one quarter of a loaded strip, picked by CurrentState, and follows the hover by polling.
 * LoadImageStrip must have succeeded before anything is painted. The first mouse move sets
 * hovering_ and starts the timer; OnMessage then asks cursor_ at each tick and, once the point
 * lies outside, stops the timer and repaints.
 */
#include "common/ui/CBmpButton.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

#include "common/ui/PngResource.h"
#include "common/ui/ScaledUiFont.h"
#include "platform/ui/Timers.h"

CBmpButton::CBmpButton(const wchar_t* module, QWidget* parent)
    : QAbstractButton(parent), module_(module ? module : kPlayerCoreResources) {
  // Without tracking, Qt sends mouse moves only while a button is held, and hover would not start.
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  GetDpiScale(platform::ui::HandleOf(this), scaleX_, scaleY_);
  cursor_ = [] { return QCursor::pos(); };
}

HRESULT CBmpButton::LoadStrip(UINT id, std::shared_ptr<QImage>& strip) const {
  return LoadPngResourceAsImage(module_.c_str(), id, strip);
}

QSize CBmpButton::StateSize(const QImage& strip) const {
  // The width is divided first, in whole pixels: a strip 402 wide at scale 1.5 gives 100 * 1.5 *
  // 0.5 = 75.
  return {static_cast<int>(static_cast<float>(strip.width() / 4) * scaleX_ * 0.5f),
          static_cast<int>(static_cast<float>(strip.height()) * scaleY_ * 0.5f)};
}

HRESULT CBmpButton::LoadImageStrip(UINT id) {
  std::shared_ptr<QImage> strip;
  const HRESULT loaded = LoadStrip(id, strip);
  if (FAILED(loaded)) return loaded;
  // The old strip and size stay until the new strip has loaded.
  strip_ = std::move(strip);
  resize(StateSize(*strip_));
  return loaded;
}

void CBmpButton::SetTipText(const std::wstring& text) { setToolTip(QString::fromStdWString(text)); }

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

void CBmpButton::DrawState(QPainter& painter, const QImage& strip, State state, int x) const {
  const int quarter = strip.width() / 4;
  painter.drawImage(QRect(QPoint(x, 0), StateSize(strip)), strip, QRect(quarter * state, 0, quarter, strip.height()));
}

void CBmpButton::paintEvent(QPaintEvent*) {
  if (!strip_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Copied, not blended: transparent pixels come out black, as the strips expect.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  DrawState(painter, *strip_, CurrentState(), 0);
}

void CBmpButton::mouseMoveEvent(QMouseEvent* event) {
  // The first move of a hover starts the timer and repaints; later ones find hovering_ set.
  if (!hovering_) {
    hovering_ = true;
    platform::ui::SetTimer(platform::ui::HandleOf(this), kHoverTimer, kHoverCheckMs);
    update();
  }
  QAbstractButton::mouseMoveEvent(event);
}
