/*
 * Converts between zoom exponents, percentages, still pixels and client pixels with pure functions
 * that share no state. An exponent goes through Percent, and the result divided by 100 is the
 * scale an Axis carries into the two mappings. Both mappings choose from the same truncated
 * extent: a zoomed still smaller than the client is centred, and any other is shifted by the
 * scroll position.
 */
#include "JovStillViewer/view/StillZoom.h"

#include <algorithm>
#include <cmath>

namespace still_zoom {

double Clamp(double exponent) { return std::clamp(exponent, kMinExponent, kMaxExponent); }

double Percent(double exponent) { return std::pow(100.0, exponent); }

// The smaller ratio wins so that both sides fit: a 1000 x 2000 still in a 500 x 500 area gives
// min(50, 25) = 25 %, an exponent of about 0.70. The result is not clamped here.
double FitExponent(QSize area, QSize still) {
  if (still.width() <= 0 || still.height() <= 0 || area.width() <= 0 || area.height() <= 0) return 1.0;
  const double percent = std::min(area.width() * 100.0 / still.width(), area.height() * 100.0 / still.height());
  return std::log(percent) / std::log(100.0);
}

int ZoomedExtent(int still, double percent) { return static_cast<int>(still * percent / 100.0); }

int StillToClient(double position, const Axis& axis) {
  const int zoomed = static_cast<int>(axis.still * axis.scale);
  const double client =
      zoomed < axis.client ? position * axis.scale + (axis.client - zoomed) / 2.0 : position * axis.scale - axis.scroll;
  // Adding 0.5 before floor rounds halves upward on both sides of zero: -2.5 becomes -2.
  return static_cast<int>(std::floor(client + 0.5));
}

int ClientToStill(int position, const Axis& axis) {
  const int zoomed = static_cast<int>(axis.still * axis.scale);
  const double still = zoomed < axis.client ? (position - (axis.client - zoomed) / 2.0) / axis.scale
                                            : (position + axis.scroll) / axis.scale;
  return static_cast<int>(still);
}

int AnchoredScroll(int anchor, int oldScroll, int oldTotal, int newTotal, int client) {
  if (newTotal <= client || oldTotal <= 0) return oldScroll;
  // With anchor 100, scroll 300 and a total going from 1000 to 2000, this gives 400 * 2000 / 1000
  // - 100 = 700. The product is formed in 64 bits because it can exceed an int.
  return static_cast<int>(static_cast<long long>(anchor + oldScroll) * newTotal / oldTotal - anchor);
}

QRect ClampToStill(const QRect& rect, QSize still) {
  const int left = std::max(rect.left(), 0);
  const int top = std::max(rect.top(), 0);
  // QRect::right() is x + width - 1, so the exclusive edge is built from the width instead.
  const int right = std::min(rect.x() + rect.width(), still.width());
  const int bottom = std::min(rect.y() + rect.height(), still.height());
  if (right <= left || bottom <= top) return {};
  return QRect(left, top, right - left, bottom - top);
}

}  // namespace still_zoom
