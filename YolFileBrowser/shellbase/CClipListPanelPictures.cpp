/*
 * Draws one list-bar picture on request from its resource id. The id is looked up in a fixed table
 * that gives a glyph and a look; the glyph sets the picture's size and line work, the look its
 * background and ink. The pen is set before the glyph is drawn, and the glyph code leaves pen and
 * brush alone, so the shapes are outlines in one colour. Nothing is cached: each call with a known
 * id paints a new pixmap.
 */
#include "YolFileBrowser/shellbase/CClipListPanelPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace {

enum class Glyph { ShowPanel, HidePanel, Size, Icons, ThumbList, Report, Month, Day, CalendarReport, Clear };
enum class Look { Normal, Pushed, Hover, Disabled };

struct Row {
  UINT id;
  Glyph glyph;
  Look look;
};

// Each id stands for one glyph in one look. The ids do not follow the order of the looks, so they
// are listed rather than computed. Clear has only a normal and a disabled row, and several glyphs
// have no disabled one.
constexpr Row kRows[] = {
    {513, Glyph::ShowPanel, Look::Normal},
    {515, Glyph::ShowPanel, Look::Pushed},
    {514, Glyph::ShowPanel, Look::Hover},
    {512, Glyph::ShowPanel, Look::Disabled},
    {509, Glyph::HidePanel, Look::Normal},
    {511, Glyph::HidePanel, Look::Pushed},
    {510, Glyph::HidePanel, Look::Hover},
    {508, Glyph::HidePanel, Look::Disabled},
    {611, Glyph::Size, Look::Normal},
    {613, Glyph::Size, Look::Pushed},
    {612, Glyph::Size, Look::Hover},
    {581, Glyph::Icons, Look::Normal},
    {609, Glyph::Icons, Look::Pushed},
    {582, Glyph::Icons, Look::Hover},
    {583, Glyph::ThumbList, Look::Normal},
    {610, Glyph::ThumbList, Look::Pushed},
    {584, Glyph::ThumbList, Look::Hover},
    {585, Glyph::Report, Look::Normal},
    {589, Glyph::Report, Look::Pushed},
    {586, Glyph::Report, Look::Hover},
    {665, Glyph::Month, Look::Normal},
    {667, Glyph::Month, Look::Pushed},
    {666, Glyph::Month, Look::Hover},
    {662, Glyph::Day, Look::Normal},
    {664, Glyph::Day, Look::Pushed},
    {663, Glyph::Day, Look::Hover},
    {686, Glyph::CalendarReport, Look::Normal},
    {688, Glyph::CalendarReport, Look::Pushed},
    {687, Glyph::CalendarReport, Look::Hover},
    {570, Glyph::Clear, Look::Normal},
    {569, Glyph::Clear, Look::Disabled},
};

// The bar's buttons are 20 x 24 at 96 DPI; the clear button is square.
QSize PictureSize(Glyph glyph) { return glyph == Glyph::Clear ? QSize(48, 48) : QSize(40, 48); }

void DrawCalendar(QPainter& painter, const QRectF& box) {
  painter.drawRect(box);
  painter.drawLine(QPointF(box.left(), box.top() + 6), QPointF(box.right(), box.top() + 6));
}

void DrawGlyph(QPainter& painter, Glyph glyph, const QRectF& area) {
  // The margin turns a 40 x 48 picture into a box from (6, 8) to (34, 40), 28 x 32; the 48 x 48
  // clear picture gets 36 x 32. The offsets below are fitted to these sizes.
  const QRectF box = area.adjusted(6, 8, -6, -8);
  switch (glyph) {
    case Glyph::ShowPanel:
    case Glyph::HidePanel: {
      // The two arrows mirror each other. In a 40 x 48 picture ShowPanel runs (12, 12), (32, 24),
      // (12, 36), pointing right; HidePanel has its tip at x = 8 and its ends at x = 28.
      const bool right = glyph == Glyph::ShowPanel;
      const qreal tip = right ? box.right() - 2 : box.left() + 2;
      const qreal back = right ? box.left() + 6 : box.right() - 6;
      painter.drawLine(QPointF(back, box.top() + 4), QPointF(tip, box.center().y()));
      painter.drawLine(QPointF(tip, box.center().y()), QPointF(back, box.bottom() - 4));
      break;
    }
    case Glyph::Size:
      // Both rectangles end 20 below the box's top (10 + 10 and 2 + 18), so the small and the
      // large one stand on one base line.
      painter.drawRect(QRectF(box.left(), box.top() + 10, 10, 10));
      painter.drawRect(QRectF(box.left() + 12, box.top() + 2, 16, 18));
      break;
    case Glyph::Icons:
      // Squares of 11 at steps of 15 and 16 leave gaps of 4 and 5 between them; the last column
      // ends at 26 of the box's 28.
      for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column)
          painter.drawRect(QRectF(box.left() + column * 15, box.top() + row * 16, 11, 11));
      }
      break;
    case Glyph::ThumbList:
      for (int row = 0; row < 3; ++row) {
        painter.drawRect(QRectF(box.left(), box.top() + row * 11, 9, 7));
        // An offset of 3 puts the line near the middle of the 7-high thumbnail beside it.
        painter.drawLine(QPointF(box.left() + 13, box.top() + row * 11 + 3),
                         QPointF(box.right(), box.top() + row * 11 + 3));
      }
      break;
    case Glyph::Report:
      // Five lines at steps of 7 reach 28 below the top, inside the box's height of 32.
      for (int row = 0; row < 5; ++row)
        painter.drawLine(QPointF(box.left(), box.top() + row * 7), QPointF(box.right(), box.top() + row * 7));
      break;
    case Glyph::Month:
      DrawCalendar(painter, box);
      for (int row = 0; row < 3; ++row) {
        // The points take their size from the 3-wide round pen. They lie at x = 12, 20, 28 and y =
        // 20, 27, 34 in the picture.
        for (int column = 0; column < 3; ++column)
          painter.drawPoint(QPointF(box.left() + 6 + column * 8, box.top() + 12 + row * 7));
      }
      break;
    case Glyph::Day:
      DrawCalendar(painter, box);
      painter.drawRect(QRectF(box.center().x() - 5, box.top() + 11, 10, 10));
      break;
    case Glyph::CalendarReport:
      DrawCalendar(painter, box);
      for (int row = 0; row < 3; ++row)
        painter.drawLine(QPointF(box.left() + 4, box.top() + 12 + row * 7),
                         QPointF(box.right() - 4, box.top() + 12 + row * 7));
      break;
    case Glyph::Clear:
      // The insets make the cross square although the box is not: its strokes join (12, 12) with
      // (36, 36) and (36, 12) with (12, 36).
      painter.drawLine(box.topLeft() + QPointF(6, 4), box.bottomRight() - QPointF(6, 4));
      painter.drawLine(box.topRight() + QPointF(-6, 4), box.bottomLeft() + QPointF(6, -4));
      break;
  }
}

}  // namespace

QPixmap DrawnClipListPanelPicture(UINT id) {
  for (const Row& row : kRows) {
    if (row.id != id) continue;
    QPixmap picture(PictureSize(row.glyph));
    // A disabled look shares the normal background and differs by its dimmer ink alone.
    const QColor background = row.look == Look::Pushed  ? QColor(0x2A, 0x6F, 0xB8)
                              : row.look == Look::Hover ? QColor(0x5C, 0x5C, 0x5C)
                                                        : QColor(0x43, 0x43, 0x43);
    picture.fill(background);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = row.look == Look::Disabled ? QColor(0x70, 0x70, 0x70)
                       : row.look == Look::Normal ? QColor(0xD8, 0xD8, 0xD8)
                                                  : QColor(Qt::white);
    painter.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The area starts at the origin and covers the whole pixmap, so glyph coordinates are picture
    // pixels.
    DrawGlyph(painter, row.glyph, QRectF(QPointF(0, 0), QSizeF(picture.size())));
    return picture;
  }
  return {};
}
