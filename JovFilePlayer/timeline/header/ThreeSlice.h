#pragma once
// Draws a column of a picture stretched to a height without stretching its
// top and bottom edges: the first and last two rows of the picture keep
// their height (two pixels, or two times the DPI y scale when the scale is
// not 1.0) and the rows between them fill the rest.

#include <QImage>
#include <QPainter>
#include <QRect>

void DrawVerticalThreeSlice(QPainter& painter, const QImage& image, QRect source, QRect target, float scaleY);
