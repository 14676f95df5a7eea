/*
 * Paints the tree icons from a table of shapes and colours, one pixmap per row. The result keeps
 * the table's order, and the trees' image numbers index into it, so rows must not be moved. The
 * shapes are drawn on a 16 x 16 grid, and the painter's scale does the DPI work.
 */
#include "YolFileBrowser/presetpanel/PresetTreeIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

enum class Shape { Library, Folder, Drive, Smart, Star };

struct IconSpec {
  Shape shape;
  QColor colour;
};

// Index i of the stores' image numbering; the odd ones are the dimmed forms.
const IconSpec kIcons[kPresetTreeIconCount] = {
    {Shape::Library, QColor(90, 160, 255)},  {Shape::Library, QColor(150, 150, 150)},
    {Shape::Library, QColor(110, 210, 120)}, {Shape::Library, QColor(150, 150, 150)},
    {Shape::Folder, QColor(240, 200, 80)},   {Shape::Folder, QColor(170, 150, 100)},
    {Shape::Drive, QColor(200, 200, 210)},   {Shape::Drive, QColor(140, 140, 150)},
    {Shape::Smart, QColor(120, 220, 230)},   {Shape::Smart, QColor(120, 150, 160)},
    {Shape::Star, QColor(255, 210, 60)},     {Shape::Star, QColor(170, 150, 90)},
};

// Coordinates are grid units, not pixels. The outline is a darker shade of the fill, and its width
// of 1 grows with the painter's scale too.
void Draw(QPainter& painter, const IconSpec& spec) {
  painter.setPen(QPen(spec.colour.darker(160), 1));
  painter.setBrush(spec.colour);
  switch (spec.shape) {
    case Shape::Library:
      painter.drawRect(2, 3, 12, 10);
      painter.drawLine(5, 3, 5, 13);
      break;
    case Shape::Folder:
      painter.drawRect(1, 5, 14, 9);
      painter.drawRect(1, 3, 6, 2);
      break;
    case Shape::Drive:
      painter.drawRoundedRect(2, 5, 12, 7, 2, 2);
      painter.drawRect(11, 7, 2, 3);
      break;
    // A magnifying glass: a circle with a handle running to the lower right.
    case Shape::Smart:
      painter.drawEllipse(2, 2, 9, 9);
      painter.drawLine(10, 10, 14, 14);
      break;
    // The braces are needed because the case declares a local variable. The ten points run
    // clockwise from the top tip.
    case Shape::Star: {
      QPainterPath star;
      star.moveTo(8, 1);
      star.lineTo(10, 6);
      star.lineTo(15, 6);
      star.lineTo(11, 9);
      star.lineTo(13, 15);
      star.lineTo(8, 11);
      star.lineTo(3, 15);
      star.lineTo(5, 9);
      star.lineTo(1, 6);
      star.lineTo(6, 6);
      star.closeSubpath();
      painter.drawPath(star);
      break;
    }
  }
}

}  // namespace

// Needs a running QGuiApplication, as QPixmap does.
std::vector<QIcon> MakePresetTreeIcons(platform::ui::DpiScale scale) {
  // Fractions are cut off: a scale of 1.5 gives 24 pixels, 1.1 gives 17.
  const int width = static_cast<int>(16.0f * scale.x);
  const int height = static_cast<int>(16.0f * scale.y);
  std::vector<QIcon> icons;
  for (const IconSpec& spec : kIcons) {
    QPixmap pixmap(width, height);
    // A new pixmap has undefined contents, so it is cleared before anything is painted on it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(static_cast<qreal>(scale.x), static_cast<qreal>(scale.y));
    Draw(painter, spec);
    // Painting has to be finished before the pixmap is handed to the icon, since a pixmap should
    // not be copied while a painter is active on it.
    painter.end();
    icons.emplace_back(pixmap);
  }
  return icons;
}
