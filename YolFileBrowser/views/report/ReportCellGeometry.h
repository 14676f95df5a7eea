#pragma once
// Where the parts of a report cell go and how a row is coloured: the five
// label boxes and the no-label box, the favourite star's box, the 16:9
// thumbnail box with the picture fitted inside it, the inset of a filled
// box, the width auto-size gives a column, and whether a recording is
// recent enough for the NEW badge.

#include <QColor>
#include <QRect>
#include <array>
#include <optional>

#include "platform/win/Records.h"

inline constexpr QRgb kReportBackground = 0xFFF7F7F7;

// Boxes 0 to 4 stand for labels 1 to 5, box 5 for no label.
std::array<QRect, 6> LabelBoxes(const QRect& cell);
QRect StarBox(const QRect& cell);
// 16:9 at the cell's height, from its left edge.
QRect ThumbnailBox(const QRect& cell);
// A filled box's inside: deflated by the whole pixels of the scale.
QRect BoxInside(const QRect& box, float scaleX, float scaleY);
// The label colour for a clear label: each channel raised by 192, capped.
QColor PaledColour(QColor colour);
// Selected rows are blue while the list has the focus, grey without it;
// other rows alternate.
QColor RowColour(bool selected, bool listFocused, int row);

// The width auto-size gives a column: the content's width (derived from the
// row height h for the picture columns), 4 more for the first list column,
// and 8 x scale.
int AutoSizeWidth(int columnId, int rowHeight, int widestText, bool firstListColumn, float scaleX);

// Whether a recording at recorded is younger than periodDays at now; false
// when either is no date.
bool IsRecentRecording(const SYSTEMTIME& recorded, const SYSTEMTIME& now, int periodDays);
