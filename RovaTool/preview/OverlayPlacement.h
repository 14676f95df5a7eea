#pragma once
// Where an overlay image goes in a track window of W x H by its fit code:
// 0 at (x, y) of the video picture, keeping its size relative to the
// picture; 1 inside the window; 2 filling it, cut at the edges; 3 the
// window's width; 4 its height; 5 stretched over it. Any other code, and
// sizes that leave nothing to scale by, give an empty rectangle.

#include <QRect>
#include <QSize>

#include "platform/win/Types.h"

struct OverlayPlacementInputs {
  INT fit;
  QSize image;
  QSize window;
  QSize video;  // the track's picture, the coordinates of fit 0
  INT x;
  INT y;
};

QRect OverlayPlacement(const OverlayPlacementInputs& inputs);
