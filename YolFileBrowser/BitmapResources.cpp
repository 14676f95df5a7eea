/*
 * Fetches bitmaps by number through one replaceable loader, which starts out reading PNG files
 * from the Qt resources.
 */
#include "YolFileBrowser/BitmapResources.h"

#include <QString>

namespace {

QPixmap FromQtResource(UINT id) { return QPixmap(QStringLiteral(":/YolFileBrowser/bitmaps/%1.png").arg(id)); }

BitmapResourceLoader& CurrentLoader() {
  static BitmapResourceLoader loader = FromQtResource;
  return loader;
}

}  // namespace

QPixmap LoadBitmapResource(UINT id) { return CurrentLoader()(id); }

BitmapResourceLoader SetBitmapResourceLoader(BitmapResourceLoader loader) {
  BitmapResourceLoader previous = CurrentLoader();
  // An empty loader brings the Qt resource loader back, so calls never meet an empty function.
  CurrentLoader() = loader ? std::move(loader) : BitmapResourceLoader(FromQtResource);
  return previous;
}
