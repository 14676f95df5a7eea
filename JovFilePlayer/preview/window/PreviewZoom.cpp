/*
 * Stateless arithmetic that turns wheel steps and cursor positions into a zoom factor, offsets and
 * the player's rectangle. ZoomExponentAfterWheel and ZoomedOffsets return unclamped values, which
 * have to go through ClampZoomExponent and ClampPanOffsets before they are used.
 */
#include "JovFilePlayer/preview/window/PreviewZoom.h"

#include <algorithm>
#include <cmath>

// Equal exponent steps multiply the picture size by equal ratios: 1.25 gives about 3.16, halfway
// to 10x in that sense.
double ZoomFactor(double exponent) { return std::pow(100.0, exponent) / 100.0; }

double ClampZoomExponent(double exponent) { return std::clamp(exponent, kMinimumZoomExponent, kMaximumZoomExponent); }

double ZoomExponentAfterWheel(double exponent, int wheelDelta) {
  return exponent + wheelDelta * kZoomExponentPerNotch / 120.0;
}

// For size 800 and factor 2 the range is -800 to 0; at factor 1 only 0 remains.
float ClampPanOffset(float offset, int size, double factor) {
  const auto lowest = static_cast<float>(size - size * factor);
  return std::max(std::min(offset, 0.0f), lowest);
}

QPointF ClampPanOffsets(QPointF offsets, QSize size, double factor) {
  return {ClampPanOffset(static_cast<float>(offsets.x()), size.width(), factor),
          ClampPanOffset(static_cast<float>(offsets.y()), size.height(), factor)};
}

namespace {

double ZoomedOffset(double point, double offset, int lastSize, int size, double before, double after) {
  const double zoomedBefore = lastSize * before;
  // A window never measured has no picture to keep in place.
  if (zoomedBefore <= 0) return 0;
  // With an unchanged width of 800, point 200 and offset 0, going from 1x to 2x gives 200 - 0.25 *
  // 1600 = -200.
  return point - ((point - offset) / zoomedBefore) * size * after + (size - lastSize) / 2.0;
}

}  // namespace

QPointF ZoomedOffsets(QPointF point, QPointF offsets, QSize lastSize, QSize size, double before, double after) {
  return {ZoomedOffset(point.x(), offsets.x(), lastSize.width(), size.width(), before, after),
          ZoomedOffset(point.y(), offsets.y(), lastSize.height(), size.height(), before, after)};
}

QRect PreviewRectangle(QPointF offsets, QSize size, double factor, bool hasFrames) {
  if (!hasFrames) return {0, 0, 0, 0};
  return {static_cast<int>(offsets.x()), static_cast<int>(offsets.y()), static_cast<int>(size.width() * factor),
          static_cast<int>(size.height() * factor)};
}
