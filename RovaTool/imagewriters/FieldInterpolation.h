#pragma once
// Rebuilds an interlaced RGB picture from one field, or blends its rows:
// 1 keeps the even rows and rebuilds the odd ones from their neighbours, 2
// keeps the odd rows, 3 blends every row with its neighbours. Works on the
// packed RGB layouts of 8- and 16-bit samples; any other layout, a
// progressive picture (field order 2) or one of fewer than two rows is left
// as it is.

#include "platform/win/Types.h"

void FieldInterpolate(UINT fourCC, BYTE* pixels, INT width, INT stride, INT height, INT fieldOrder, INT interpolation);
