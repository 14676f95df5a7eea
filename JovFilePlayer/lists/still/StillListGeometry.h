#pragma once
// Where the still list's icon views put things, at a display scale: the
// item size of each view mode, the icon spacing, the thumbnail cell inside
// an item and the check box square at the cell's top-left corner.

#include <QRect>
#include <QSize>

#include "platform/win/Types.h"

// 240 x 180, 120 x 90, 60 x 45 and 40 x 30 for modes 0 to 3.
QSize StillItemSize(INT mode, float scaleX, float scaleY);
// (item width + 20) x (item height + 40), each term scaled.
QSize StillIconSpacing(INT mode, float scaleX, float scaleY);
// The item's thumbnail cell: the item size centred at the top of the item.
QRect StillThumbnailCell(const QRect& item, QSize itemSize);
// 16 x 16 scaled at the cell's top-left corner.
QRect StillCheckBoxSquare(const QRect& cell, float scaleX, float scaleY);
