#pragma once
// The arithmetic of the in/out list's window, apart from it: where a cell
// draws its check box, thumbnail and text (the same rectangles take the
// clicks), how large the play icon is drawn, and where a dragged row lands.

#include <QRect>
#include <QSize>
#include <optional>

#include "platform/win/Types.h"

struct InOutCellGeometry {
  QRect checkBox;       // empty without the check-box column or outside the IN column
  QRect checkStrip;     // where a click toggles the check box
  QRect thumbnailArea;  // empty for the text columns
  QRect thumbnail;      // the thumbnail's place, centred in its area
  int textLeft = 0;
};

// Pixel constants are given at 96 DPI and scaled by scaleX (and truncated).
InOutCellGeometry LayoutInOutCell(const QRect& cell, INT columnId, bool checkBoxes, QSize checkBoxSize,
                                  QSize thumbnailSize, float scaleX);

// The play icon's drawing size: as high as 30 pixels times scaleY, as wide
// as its aspect gives at 30 pixels times scaleX.
QSize PlayIconSize(QSize icon, float scaleX, float scaleY);

// The insert mark while row dragged hovers over row hovered (below: the
// pointer is below the hovered row's middle): before the hovered row, or
// after it when below. None where the drop would not move the row.
struct InOutInsertMark {
  int row;
  bool after;
};
std::optional<InOutInsertMark> InsertMarkFor(int dragged, int hovered, bool below);

// The position to move to (counted before the move) and the row the moved
// range stands at afterwards.
int DropTargetOf(const InOutInsertMark& mark);
int RowAfterMove(int dragged, int target);
