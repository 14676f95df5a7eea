#pragma once
// Where the volume pop-up and its controls go: just above and left of the
// anchor (the volume button, in screen coordinates), the mute button at the
// left and the slider beside it, each centred vertically.

#include <QRect>
#include <QSize>

struct VolumePopupLayout {
  QRect window;  // screen coordinates
  QRect button;  // client coordinates
  QRect slider;
};

// frame: the window's non-client size (width and height).
VolumePopupLayout MakeVolumePopupLayout(QRect anchor, QSize button, QSize slider, QSize frame);
