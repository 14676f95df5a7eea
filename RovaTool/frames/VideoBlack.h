#pragma once
// Video black for the pixel formats that have one, painted over a clipped
// rectangle of every plane.

#include "platform/win/Records.h"
#include "platform/win/Types.h"

struct BlackPicture {
  UINT fourCC;
  BYTE* pointer;
  INT width;
  INT pitch;
  INT height;
  // Rows of the first plane before the chroma planes start; a texture may
  // hold more rows than its picture shows.
  INT storedRows;
};

// Paints nothing for a FourCC without a black of its own, a null pointer, a
// size or pitch that cannot hold the picture, or a rectangle of no area.
void PaintVideoBlack(const BlackPicture& picture, const RECT* rectangle);
