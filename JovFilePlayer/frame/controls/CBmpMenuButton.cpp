#include "JovFilePlayer/frame/controls/CBmpMenuButton.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

CBmpMenuButton::CBmpMenuButton(const wchar_t* module, QWidget* parent) : CBmpButton(module, parent) {}

HRESULT CBmpMenuButton::LoadImageStrips(UINT face, UINT arrow) {
  std::shared_ptr<QImage> arrowStrip;
  const HRESULT arrowLoaded = LoadStrip(arrow, arrowStrip);
  if (FAILED(arrowLoaded)) return arrowLoaded;
  const HRESULT faceLoaded = LoadImageStrip(face);
  if (FAILED(faceLoaded)) return faceLoaded;
  arrow_ = std::move(arrowStrip);
  const QSize faceSize = StateSize(*Strip());
  resize(faceSize.width() + StateSize(*arrow_).width(), faceSize.height());
  return S_OK;
}

int CBmpMenuButton::ArrowZoneWidth() const { return arrow_ ? StateSize(*arrow_).width() : 0; }

void CBmpMenuButton::paintEvent(QPaintEvent*) {
  if (!Strip()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  const State state = CurrentState();
  DrawState(painter, *Strip(), state, 0);
  if (arrow_) DrawState(painter, *arrow_, state, StateSize(*Strip()).width());
}

void CBmpMenuButton::mousePressEvent(QMouseEvent* event) {
  const bool onArrow = event->position().x() >= width() - ArrowZoneWidth();
  if (menuShown_ || event->button() != Qt::LeftButton || (defaultClick_ && !onArrow)) {
    CBmpButton::mousePressEvent(event);
    return;
  }
  event->accept();
  setFocus(Qt::MouseFocusReason);
  ShowMenu();
}

void CBmpMenuButton::ShowMenu() {
  if (!menu_) return;
  menuShown_ = true;
  setDown(true);
  connect(
      menu_, &QMenu::aboutToHide, this,
      [this] {
        menuShown_ = false;
        setDown(false);
      },
      Qt::SingleShotConnection);
  menu_->popup(mapToGlobal(rect().bottomLeft()));
}
