#pragma once
// The still view's zoom arithmetic: the scale is 100^z percent for a zoom
// exponent z kept within 0.5 .. 1.5 (10 % .. 1000 %), the mapping between
// still pixels and client pixels on one axis, and the scroll position that
// keeps the still point under an anchor in place.

#include <QRect>
#include <QSize>

namespace still_zoom {

constexpr double kMinExponent = 0.5;
constexpr double kMaxExponent = 1.5;

double Clamp(double exponent);
// 100^exponent.
double Percent(double exponent);
// The exponent at which a still fits the area; 1.0 for an empty still.
double FitExponent(QSize area, QSize still);
// trunc(still x percent / 100).
int ZoomedExtent(int still, double percent);

// One axis of the view: the still's extent, the client's, the scroll position and the scale (percent / 100).
struct Axis {
  int still;
  int client;
  int scroll;
  double scale;
};
// Where a still coordinate shows in the client, rounded.
int StillToClient(double position, const Axis& axis);
// Which still coordinate a client coordinate shows, truncated.
int ClientToStill(int position, const Axis& axis);

// The scroll position after the total extent changed so that the point
// under anchor stays; oldScroll unchanged when the new extent fits the client.
int AnchoredScroll(int anchor, int oldScroll, int oldTotal, int newTotal, int client);

// The rectangle (left, top, right, bottom as QRect's x1, y1, x2 + 1, y2 + 1)
// cut to the still.
QRect ClampToStill(const QRect& rect, QSize still);

}  // namespace still_zoom
