/*
 * Paints the operation buttons' pictures on a fixed 160 x 100 canvas. An id is searched in a table
 * with one row per glyph, and its column gives the look. Draw then lays down the background, a
 * rounded plate coloured by the look, and the glyph in the ink colour. Pen and brush are set in
 * that order of steps, and DrawGlyph relies on finding the ink pen and no brush.
 */
#include "YolFileBrowser/shellbase/CTargetPanelPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace {

enum class Glyph { Player, Copy, Convert, Delete, DvdVideo, Live };
// The order must match the columns of Row::ids, because the lookup casts a column index to this
// type.
enum class Look { Normal, Hover, Pushed, Disabled };

struct Row {
  Glyph glyph;
  // Normal, hover, pushed and disabled picture ids.
  UINT ids[4];
};

constexpr Row kRows[] = {
    {Glyph::Player, {420, 421, 422, 419}},   {Glyph::Copy, {412, 413, 414, 411}},
    {Glyph::Convert, {646, 647, 648, 645}},  {Glyph::Delete, {416, 417, 418, 415}},
    {Glyph::DvdVideo, {652, 653, 654, 651}}, {Glyph::Live, {725, 734, 735, 724}},
};

void DrawGlyph(QPainter& painter, Glyph glyph, const QColor& ink) {
  // The middle of the 160 x 100 canvas; the glyph coordinates are absolute and do not scale.
  const QPointF centre(80, 50);
  switch (glyph) {
    case Glyph::Player: {
      QPainterPath triangle;
      triangle.moveTo(64, 24);
      triangle.lineTo(104, 50);
      triangle.lineTo(64, 76);
      triangle.closeSubpath();
      painter.fillPath(triangle, ink);
      break;
    }
    case Glyph::Copy:
      painter.drawRect(QRectF(56, 20, 36, 46));
      painter.drawRect(QRectF(68, 32, 36, 46));
      break;
    case Glyph::Convert:
      // Qt measures arc angles in sixteenths of a degree, counterclockwise from three o'clock. The
      // first arc runs from 30 to 180 degrees, the second from 210 to 360, so they end at (56, 50)
      // and (104, 50), where the arrow strokes meet them.
      painter.drawArc(QRectF(56, 26, 48, 48), 30 * 16, 150 * 16);
      painter.drawArc(QRectF(56, 26, 48, 48), 210 * 16, 150 * 16);
      painter.drawLine(QPointF(100, 40), QPointF(104, 50));
      painter.drawLine(QPointF(60, 60), QPointF(56, 50));
      break;
    case Glyph::Delete:
      painter.drawRect(QRectF(62, 30, 36, 46));
      painter.drawLine(QPointF(56, 28), QPointF(104, 28));
      painter.drawLine(QPointF(74, 22), QPointF(86, 22));
      painter.drawLine(QPointF(74, 38), QPointF(74, 68));
      painter.drawLine(QPointF(86, 38), QPointF(86, 68));
      break;
    case Glyph::DvdVideo:
      painter.drawEllipse(centre, 28, 28);
      painter.drawEllipse(centre, 6, 6);
      break;
    case Glyph::Live:
      painter.setBrush(ink);
      painter.drawEllipse(centre, 12, 12);
      // Clears the brush that filled the dot, so that the brush is again empty as on entry.
      painter.setBrush(Qt::NoBrush);
      painter.drawArc(QRectF(48, 18, 64, 64), -45 * 16, 90 * 16);
      painter.drawArc(QRectF(48, 18, 64, 64), 135 * 16, 90 * 16);
      break;
  }
}

QPixmap Draw(Glyph glyph, Look look) {
  QPixmap picture(160, 100);
  picture.fill(QColor(67, 67, 67));
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor face = look == Look::Pushed  ? QColor(0x2A, 0x6F, 0xB8)
                      : look == Look::Hover ? QColor(0x6A, 0x6A, 0x6A)
                                            : QColor(0x55, 0x55, 0x55);
  // The plate is filled without an outline; the brush is then removed so that the glyph's
  // rectangles and ellipses stay hollow.
  painter.setPen(Qt::NoPen);
  painter.setBrush(face);
  painter.drawRoundedRect(QRectF(4, 4, 152, 92), 12, 12);
  painter.setBrush(Qt::NoBrush);
  const QColor ink = look == Look::Disabled ? QColor(0x80, 0x80, 0x80) : QColor(Qt::white);
  painter.setPen(QPen(ink, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  DrawGlyph(painter, glyph, ink);
  return picture;
}

}  // namespace

QPixmap DrawnTargetPanelPicture(UINT id) {
  for (const Row& row : kRows) {
    for (int look = 0; look < 4; ++look) {
      // For example, id 413 is at index 1 of the Copy row and gives Copy in its hover look.
      if (row.ids[look] == id) return Draw(row.glyph, static_cast<Look>(look));
    }
  }
  return {};
}
