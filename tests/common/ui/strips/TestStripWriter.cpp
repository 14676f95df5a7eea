// Writes the test strips of TestStrips.h as PNG files into a folder.
//
//   TestStripWriter <folder>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <functional>

#include "TestStrips.h"

namespace {

// Each state gets a quarter of the width: in the 192 by 48 strip a quarter is 48, so state 2 fills
// the columns 96 to 143. The width must divide by four, since the image starts uninitialized and a
// remainder would stay unpainted.
bool WriteStates(const QString& folder, unsigned id, QSize size, const std::function<QColor(int)>& colour) {
  QImage strip(size, QImage::Format_ARGB32);
  QPainter painter(&strip);
  const int quarter = size.width() / 4;
  for (int state = 0; state < 4; ++state) painter.fillRect(quarter * state, 0, quarter, size.height(), colour(state));
  // Painting has to end before the image is saved.
  painter.end();
  return strip.save(QStringLiteral("%1/%2.png").arg(folder).arg(id), "PNG");
}

bool WriteTranslucentRow(const QString& folder) {
  QImage row(static_cast<int>(std::size(kTranslucentRow)), 1, QImage::Format_ARGB32);
  // setPixel stores the value as it is, alpha included, where painting would blend it.
  for (int x = 0; x < row.width(); ++x) row.setPixel(x, 0, kTranslucentRow[x]);
  return row.save(QStringLiteral("%1/%2.png").arg(folder).arg(kTranslucentPixels), "PNG");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: TestStripWriter <folder>\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  if (!QDir().mkpath(folder)) return 1;
  // The first strip that fails stops the rest.
  const bool written = WriteStates(folder, kFlatStateStrip, kFlatStateStripSize, FlatStateColour) &&
                       WriteStates(folder, kFlatArrowStrip, kFlatArrowStripSize, FlatArrowColour) &&
                       WriteTranslucentRow(folder);
  return written ? 0 : 1;
}
