/*
 * Draws small pictures with QPainter onto transparent ARGB images, so no image files are needed.
 * Star computes the outline that the strip paints twice, Plate makes a rounded badge with a
 * caption, and each call returns a newly drawn image.
 */
#include "YolFileBrowser/views/report/ReportCellArt.h"

#include <QPainter>
#include <QPolygonF>
#include <cmath>
#include <numbers>

namespace {

QPolygonF Star(QPointF centre, double outer, double inner) {
  QPolygonF star;
  // Ten points, 36 degrees apart, alternate between the outer and inner radius. The first is at
  // -90 degrees, which is straight up because y grows downwards: centre (24, 25) with outer radius
  // 22 gives (24, 3).
  for (int i = 0; i < 10; ++i) {
    const double radius = i % 2 == 0 ? outer : inner;
    const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
    star << QPointF(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
  }
  return star;
}

QImage Plate(QSize size, QColor colour, const char* caption) {
  QImage badge(size, QImage::Format_ARGB32);
  badge.fill(Qt::transparent);
  QPainter painter(&badge);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 6, 6);
  QFont font = painter.font();
  // Sized in pixels, so the screen's DPI does not matter: a plate 36 high gets 21-pixel text.
  font.setPixelSize(size.height() * 3 / 5);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(badge.rect(), Qt::AlignCenter, QString::fromLatin1(caption));
  return badge;
}

}  // namespace

QImage ReportStarStrip() {
  QImage strip(96, 48, QImage::Format_ARGB32);
  strip.fill(Qt::transparent);
  QPainter painter(&strip);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xFF, 0xC0, 0x00));
  painter.drawPolygon(Star({24, 25}, 22, 9));
  painter.setBrush(QColor(0x9A, 0x9A, 0x9A));
  painter.drawPolygon(Star({72, 25}, 22, 9));
  return strip;
}

QImage ReportNewBadge() { return Plate({72, 36}, QColor(0xE0, 0x30, 0x30), "NEW"); }

QImage ReportAnalysisBadge() { return Plate({36, 36}, QColor(0x20, 0x8A, 0x3C), "A"); }
