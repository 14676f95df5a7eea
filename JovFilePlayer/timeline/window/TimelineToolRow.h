#pragma once
// The arithmetic of the timeline window's band apart from the window: the
// row of tool buttons laid out from left to right without wrapping, the
// time-code panel at its right end, and the places of the header and the
// seek bar under the row. Pixel constants are given at 96 DPI and
// multiplied by the DPI scale.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>
#include <vector>

#include "platform/win/Types.h"

struct ToolRowItem {
  int width = 0;
  bool shown = false;
};

// The left edge of each item, or none when it is hidden: the first item
// that does not fit before rightLimit, shown or not, hides itself and every
// later one.
std::vector<std::optional<int>> LayOutToolRow(const std::vector<ToolRowItem>& items, int rightLimit, float scaleX);
// The top of a control of that height, centred against the reference height.
int ToolRowTop(int referenceHeight, int height, float scaleY);

// The time-code panel: the rectangle it repaints and the row stops at, and
// the place of its picture drawn at half its size.
struct TimeCodePanel {
  QRect rect;
  QRect picture;
  // The current position's value, which a click opens the jump dialog on.
  QRect valueRect() const;
  QPoint labelAt(int line) const;
  QPoint valueAt(int line) const;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
};
TimeCodePanel PlaceTimeCodePanel(int clientWidth, int referenceHeight, QSize image, float scaleX, float scaleY);

// The header and the seek bar under the row, each as high as the bar wants.
struct TimelineBands {
  QRect header;
  QRect seekBar;
};
TimelineBands PlaceTimelineBands(int clientWidth, int referenceHeight, int headerWidth, int seekBarHeight, float scaleX,
                                 float scaleY);

// The window's height: the row and its margins, and the bar in movie mode.
int TimelinePreferredHeight(int referenceHeight, int seekBarHeight, bool movieMode, float scaleY);
