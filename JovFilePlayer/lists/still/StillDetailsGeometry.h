#pragma once
// Where a cell of the still list's details view draws its check box,
// thumbnail and text; the same rectangles take the clicks. Pixel constants
// are given at 96 DPI and scaled.

#include <QRect>
#include <QSize>

#include "platform/win/Types.h"

struct StillDetailsCellGeometry {
  QRect checkBox;    // empty without check boxes or outside the thumbnail column
  QRect checkStrip;  // where a click toggles the check box
  QRect thumbnail;   // empty outside the thumbnail column
  int textLeft = 0;
};

// The thumbnail column: the check box 4 pixels from the left, vertically
// centred, then 4 pixels, then an area of 40 + 8 pixels with the 40 x 30
// thumbnail centred in it. Other columns: text 4 pixels from the left.
StillDetailsCellGeometry LayoutStillDetailsCell(const QRect& cell, INT columnId, bool checkBoxes, QSize checkBoxSize,
                                                float scaleX, float scaleY);

// A row as high as the details thumbnail with a pixel above and below, or
// the text when that is higher.
int StillDetailsRowHeight(int textHeight, float scaleY);
