#pragma once
// The render window's zoom and pan arithmetic. The zoom exponent runs from
// 1.0 (1x) to 1.5 (10x); the factor is 100 to its power over 100. Pan
// offsets are 0 or negative, so that the zoomed picture always covers the
// window: an offset stays between the window size minus the zoomed size and 0.

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

inline constexpr double kMinimumZoomExponent = 1.0;
inline constexpr double kMaximumZoomExponent = 1.5;
// One wheel notch (a delta of 120) adds this to the exponent.
inline constexpr double kZoomExponentPerNotch = 0.01;

double ZoomFactor(double exponent);
double ClampZoomExponent(double exponent);
double ZoomExponentAfterWheel(double exponent, int wheelDelta);

// An offset along one side held to [size - size x factor, 0].
float ClampPanOffset(float offset, int size, double factor);
QPointF ClampPanOffsets(QPointF offsets, QSize size, double factor);

// The offsets after the zoom factor went from before to after with point
// (client coordinates) kept in place and the window resized from lastSize
// to size, which re-centres by half the change. Not yet clamped.
QPointF ZoomedOffsets(QPointF point, QPointF offsets, QSize lastSize, QSize size, double before, double after);

// The player's preview rectangle: the zoomed picture at the offsets, or
// nothing at all when there are no frames to show.
QRect PreviewRectangle(QPointF offsets, QSize size, double factor, bool hasFrames);
