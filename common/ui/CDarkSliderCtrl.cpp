/*
 * Switches off both background fills, shows no tick marks and takes no keyboard focus.
 */
#include "common/ui/CDarkSliderCtrl.h"

CDarkSliderCtrl::CDarkSliderCtrl(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setAutoFillBackground(false);
  setAttribute(Qt::WA_NoSystemBackground);
  setTickPosition(QSlider::NoTicks);
  setFocusPolicy(Qt::NoFocus);
}
