#include "YolFileBrowser/shellbase/BitmapResources.h"

#include <QPainter>
#include <QString>

#include "YolFileBrowser/shellbase/CClipListPanelPictures.h"
#include "YolFileBrowser/shellbase/CTargetPanelPictures.h"

namespace {

// The size popup's close button: a white cross on grey.
QPixmap CloseCross() {
  QPixmap picture(40, 40);
  picture.fill(QColor(0x60, 0x60, 0x60));
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(12, 12, 28, 28);
  painter.drawLine(28, 12, 12, 28);
  return picture;
}

QPixmap FromQtResource(UINT id) {
  QPixmap picture(QStringLiteral(":/YolFileBrowser/bitmaps/%1.png").arg(id));
  if (picture.isNull() && id == kCloseCrossBitmap) return CloseCross();
  if (picture.isNull()) picture = DrawnClipListPanelPicture(id);
  if (picture.isNull()) picture = DrawnTargetPanelPicture(id);
  return picture;
}

BitmapResourceLoader& CurrentLoader() {
  static BitmapResourceLoader loader = FromQtResource;
  return loader;
}

}  // namespace

QPixmap LoadBitmapResource(UINT id) { return CurrentLoader()(id); }

BitmapResourceLoader SetBitmapResourceLoader(BitmapResourceLoader loader) {
  BitmapResourceLoader previous = CurrentLoader();
  CurrentLoader() = loader ? std::move(loader) : BitmapResourceLoader(FromQtResource);
  return previous;
}
