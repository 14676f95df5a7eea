/*
 * Gathers what the splash shows, works out where it goes and paints it. LoadSplashContent fills
 * the pictures and texts from the product, LayOutSplash turns their sizes and presence into layout
 * input, and PaintSplash draws from that content and the layout computed for it. The same font
 * must go to the last two, since the row height is measured with it.
 */
#include "YolFileBrowser/dialogs/SplashContent.h"

#include <QFontMetrics>

#include "YolFileBrowser/dialogs/PngResources.h"
#include "common/ui/ProductBuildInfo.h"
#include "platform/text/Format.h"
#include "platform/text/Path.h"
#include "platform/win/Module.h"

namespace {

constexpr UINT kFallbackPicture = 427;
const QColor kBackground(0x43, 0x43, 0x43);

// A missing name and a file that cannot be read both end in a null image, so callers need only
// test isNull.
QImage ProgramFolderPicture(const wchar_t* fileName) {
  if (!fileName || !*fileName) return {};
  return QImage(QString::fromStdString((platform::ProgramFolder() / platform::PathFromWide(fileName)).string()));
}

// A plain picture of our own for a product without one.
QImage FallbackPicture() {
  std::shared_ptr<QImage> resource;
  if (SUCCEEDED(LoadPngResource(QString(), kFallbackPicture, resource))) return *resource;
  // Reached only when the built-in resource cannot be loaded: a 480 by 270 gradient running down
  // into the window's background colour, so the splash still has a picture.
  QImage picture(480, 270, QImage::Format_RGB32);
  QPainter painter(&picture);
  QLinearGradient gradient(0, 0, 0, 270);
  gradient.setColorAt(0, QColor(0x20, 0x30, 0x48));
  gradient.setColorAt(1, kBackground);
  painter.fillRect(picture.rect(), gradient);
  return picture;
}

}  // namespace

SplashContent LoadSplashContent(IYolProductBrowserSetting* product) {
  PRODUCT_DISPLAY_INFO info{};
  // Cleared again after a failed call, which may have left some fields filled; every pointer read
  // below is then null.
  if (!product || FAILED(product->GetDisplayInfo(&info))) info = PRODUCT_DISPLAY_INFO{};
  SplashContent content;
  content.picture = ProgramFolderPicture(info.SplashBitmapFileName);
  if (content.picture.isNull()) content.picture = FallbackPicture();
  // Gets no fallback: a null image has size 0 by 0, and that is how the layout input says there is
  // no such picture.
  content.picture200 = ProgramFolderPicture(info.SplashBitmapFileName200);
  const wchar_t* name = info.ProductName ? info.ProductName : L"";
  content.versionText = platform::FormatWide(L"%s version %s", name, kProductVersion);
  content.legalText = kLegalCopyright;
  content.textLayout = info.TextLayout;
  return content;
}

SplashLayout LayOutSplash(const SplashContent& content, const QFont& font, float scaleX, float scaleY, QSize button) {
  SplashLayoutInput input;
  input.picture = content.picture.size();
  input.picture200 = content.picture200.size();
  input.scaleX = scaleX;
  input.scaleY = scaleY;
  // One height, taken from the version text, is the only text measure the layout receives; the
  // legal row is not measured.
  input.lineHeight = QFontMetrics(font).boundingRect(QString::fromStdWString(content.versionText)).height();
  input.textLayout = content.textLayout;
  input.hasVersion = !content.versionText.empty();
  input.hasLegal = !content.legalText.empty();
  input.button = button;
  return ComputeSplashLayout(input);
}

void PaintSplash(QPainter& painter, const SplashContent& content, const SplashLayout& layout, const QFont& font,
                 QSize client) {
  // Fills the whole client area first, because the picture covers only pictureArea and the white
  // rows need the dark ground.
  painter.fillRect(QRect(QPoint(0, 0), client), kBackground);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRect(QPoint(0, 0), layout.pictureArea), layout.use200 ? content.picture200 : content.picture);
  painter.setFont(font);
  painter.setPen(Qt::white);
  // A null rectangle is the layout's sign that a row is not shown, so its text is not drawn.
  if (!layout.versionRow.isNull())
    painter.drawText(layout.versionRow, Qt::AlignLeft | Qt::AlignTop, QString::fromStdWString(content.versionText));
  if (!layout.legalRow.isNull())
    painter.drawText(layout.legalRow, Qt::AlignLeft | Qt::AlignTop, QString::fromStdWString(content.legalText));
}
