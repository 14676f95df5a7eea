#pragma once
// Where an overlay still lands on a frame: the placement rectangle of a
// fitted still, and the part of a placed picture that lies inside the frame.

#include "platform/win/Types.h"

struct StillRect {
  INT64 x = 0;
  INT64 y = 0;
  INT64 width = 0;
  INT64 height = 0;
};

// The still's rectangle before its fit: x and y of -1 become 0, a negative
// width or height the still's own.
StillRect StartingStillRect(INT x, INT y, INT width, INT height, INT stillWidth, INT stillHeight);

// The placement of a still of stillWidth x stillHeight on a frame of
// frameWidth x frameHeight whose pixels are pixelX : pixelY, by fit: 1 inside
// the frame, 2 covering it, 3 full width, 4 full height, 5 the whole frame,
// any other value the starting rectangle. It may reach past the frame.
StillRect FittedStillRect(const StillRect& start, INT fit, INT frameWidth, INT frameHeight, INT pixelX, INT pixelY,
                          INT stillWidth, INT stillHeight);

// The visible part of a picture placed at placement: where it goes on the
// frame and where it starts in the picture. Empty when nothing shows.
struct StillCut {
  INT x = 0;
  INT y = 0;
  INT sourceX = 0;
  INT sourceY = 0;
  INT width = 0;
  INT height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
};
StillCut CutToFrame(const StillRect& placement, INT frameWidth, INT frameHeight);
