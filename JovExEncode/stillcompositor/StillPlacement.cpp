/*
 * Works out where a still lands on a frame and which part of it is visible. A starting rectangle
 * is adjusted by the fit mode, then cut at the frame's edges. The sums are in 64 bits, since the
 * products of sides and aspect terms can pass 32.
 */
#include "JovExEncode/stillcompositor/StillPlacement.h"

#include <algorithm>

namespace {

// The height follows from the still's shape and the pixel aspect u:s. An 800 x 600 still on 1920 x
// 1080 with square pixels becomes 1440 high at y -180.
StillRect FullWidth(INT64 frameWidth, INT64 frameHeight, INT64 u, INT64 s, INT64 stillWidth, INT64 stillHeight) {
  StillRect rect;
  rect.width = frameWidth;
  rect.height = u * frameWidth * stillHeight / stillWidth / s;
  rect.y = (frameHeight - rect.height) / 2;
  return rect;
}

// The same still at full height becomes 1440 wide, at x 240.
StillRect FullHeight(INT64 frameWidth, INT64 frameHeight, INT64 u, INT64 s, INT64 stillWidth, INT64 stillHeight) {
  StillRect rect;
  rect.height = frameHeight;
  rect.width = s * frameHeight * stillWidth / stillHeight / u;
  rect.x = (frameWidth - rect.width) / 2;
  return rect;
}

}  // namespace

StillRect StartingStillRect(INT x, INT y, INT width, INT height, INT stillWidth, INT stillHeight) {
  return {x == -1 ? 0 : x, y == -1 ? 0 : y, width < 0 ? stillWidth : width, height < 0 ? stillHeight : height};
}

StillRect FittedStillRect(const StillRect& start, INT fit, INT frameWidth, INT frameHeight, INT pixelX, INT pixelY,
                          INT stillWidth, INT stillHeight) {
  // Without a size or an aspect on either side there is nothing to fit by.
  if (stillWidth < 1 || stillHeight < 1 || pixelX < 1 || pixelY < 1)
    return fit == 5 ? StillRect{0, 0, frameWidth, frameHeight} : start;
  const INT64 W = frameWidth, H = frameHeight, u = pixelX, s = pixelY, sw = stillWidth, sh = stillHeight;
  // Compares the displayed shapes by cross-multiplying, which avoids rounding.
  const bool frameWider = W * u * sh >= H * s * sw;
  switch (fit) {
    // The whole still stays visible, with room left over on one axis.
    case 1:
      return frameWider ? FullHeight(W, H, u, s, sw, sh) : FullWidth(W, H, u, s, sw, sh);
    // The frame is covered, and what sticks out is cut later.
    case 2:
      return H * s * sw <= W * u * sh ? FullWidth(W, H, u, s, sw, sh) : FullHeight(W, H, u, s, sw, sh);
    case 3:
      return FullWidth(W, H, u, s, sw, sh);
    case 4:
      return FullHeight(W, H, u, s, sw, sh);
    case 5:
      return {0, 0, W, H};
    default:
      return start;
  }
}

// With y -180 and height 1440 on 1080 lines, the cut starts at source row 180 and is 1080 high. A
// placement that only touches an edge gives an empty cut.
StillCut CutToFrame(const StillRect& placement, INT frameWidth, INT frameHeight) {
  const INT64 left = std::max<INT64>(placement.x, 0);
  const INT64 top = std::max<INT64>(placement.y, 0);
  const INT64 right = std::min<INT64>(placement.x + placement.width, frameWidth);
  const INT64 bottom = std::min<INT64>(placement.y + placement.height, frameHeight);
  if (right <= left || bottom <= top) return {};
  return {static_cast<INT>(left),
          static_cast<INT>(top),
          static_cast<INT>(left - placement.x),
          static_cast<INT>(top - placement.y),
          static_cast<INT>(right - left),
          static_cast<INT>(bottom - top)};
}
