#pragma once
// Rectangles blended, filled or inverted straight in the seek bar's
// 32-bit back buffer, clipped to it: a thousand in/out ranges of a few
// pixels each cost more in painter calls than in pixels.

#include <QColor>
#include <QImage>
#include <QRect>

// Source over destination with the colour's own alpha.
void BlendRect(QImage& image, const QRect& rect, const QColor& colour);
void FillRect(QImage& image, const QRect& rect, const QColor& colour);
// Every colour channel becomes its complement.
void InvertRect(QImage& image, const QRect& rect);
