/*
 * Collects the pictures and text lines of the About box from the product's display info. Each part
 * has its own fallback, so a null product or a failed query still gives a usable result.
 */
#include "JovFilePlayer/dialogs/about/AboutContent.h"

#include <QLinearGradient>
#include <QPainter>

#include "common/ui/ProductBuildInfo.h"
#include "platform/text/Format.h"
#include "platform/text/Path.h"
#include "platform/win/Module.h"

namespace {

QImage ProgramFolderPicture(const wchar_t* fileName) {
  if (!fileName || !*fileName) return {};
  return QImage(QString::fromStdString((platform::ProgramFolder() / platform::PathFromWide(fileName)).string()));
}

// The player's own picture, standing in for bitmap 532.
QImage OwnPicture() {
  QImage picture(480, 270, QImage::Format_RGB32);
  QPainter painter(&picture);
  QLinearGradient gradient(0, 0, 0, 270);
  gradient.setColorAt(0, QColor(0x48, 0x30, 0x20));
  gradient.setColorAt(1, QColor(0x43, 0x43, 0x43));
  painter.fillRect(picture.rect(), gradient);
  return picture;
}

}  // namespace

AboutContent LoadAboutContent(IJovProductPlayerSetting* product) {
  PRODUCT_DISPLAY_INFO info{};
  // A failed call may have filled part of the struct, so it is zeroed again and the fields below
  // read as null.
  if (!product || FAILED(product->GetDisplayInfo(&info))) info = PRODUCT_DISPLAY_INFO{};
  AboutContent content;
  content.picture = ProgramFolderPicture(info.SplashBitmapFileName);
  if (content.picture.isNull()) content.picture = OwnPicture();
  // No fallback here: a null image tells the dialog that there is no double-resolution picture.
  content.picture200 = ProgramFolderPicture(info.SplashBitmapFileName200);
  content.versionText =
      platform::FormatWide(L"%s version %s", info.ProductName ? info.ProductName : L"", kProductVersion);
  content.legalText = kLegalCopyright;
  return content;
}
