#pragma once
// The display aspect ratio of a picture of a given size shown with a given
// pixel aspect ratio, as the reader engine's container readers and the
// remux engine's Media Foundation source take it: the broadcast sizes keep
// their nominal 4:3 and 16:9 shapes (and 4096 x 2160 its 19:10), every
// other picture takes the ratio its pixels make.

#include "platform/win/Types.h"

struct DisplayAspect {
  INT x;
  INT y;
  bool operator==(const DisplayAspect&) const = default;
  // False for the -1 : -1 of an unknown pixel aspect ratio.
  bool Known() const { return x != -1 || y != -1; }
};

// -1 : -1 when either pixel-aspect term is 0; 0 : 1 for a picture without
// width. A negative height (a picture stored bottom up) counts as its size.
DisplayAspect DisplayAspectFromPixelAspect(INT width, INT height, UINT pixelX, UINT pixelY);
