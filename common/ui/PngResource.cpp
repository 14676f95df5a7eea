/*
 * Both loaders clear the caller's pointer first, so a failure leaves no earlier picture behind,
 * and share one decoding helper. One hands the straight-alpha picture on; the other scales the
 * colours in place and relabels the pixels as premultiplied.
 */
#include "common/ui/PngResource.h"

#include <QFile>

namespace {

// The decoded picture as ARGB with straight alpha; a null image on failure.
QImage DecodePngResource(const wchar_t* module, UINT id) {
  const QString name =
      QStringLiteral(":/%1/png/%2.png").arg(QString::fromWCharArray(module ? module : kPlayerCoreResources)).arg(id);
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QImage decoded;
  if (!decoded.loadFromData(file.readAll(), "PNG")) return {};
  // One 32-bit value per pixel, which the QRgb row cast in LoadPngResourceAsImage relies on.
  return decoded.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

HRESULT LoadPngResourceAsBitmap(const wchar_t* module, UINT id, std::shared_ptr<QImage>& bitmap) {
  bitmap.reset();
  QImage straight = DecodePngResource(module, id);
  if (straight.isNull()) return E_FAIL;
  bitmap = std::make_shared<QImage>(std::move(straight));
  return S_OK;
}

// The QImage built over constBits only borrows the pixels of the local picture, so the deep copy
// must be made before that picture goes out of scope.
HRESULT LoadPngResourceAsImage(const wchar_t* module, UINT id, std::shared_ptr<QImage>& image) {
  image.reset();
  QImage straight = DecodePngResource(module, id);
  if (straight.isNull()) return E_FAIL;
  for (int y = 0; y < straight.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(straight.scanLine(y));
    for (int x = 0; x < straight.width(); ++x) {
      const unsigned alpha = static_cast<unsigned>(qAlpha(row[x]));
      // Opaque pixels must skip the formula, which would darken them: (255 x 255 + 128) >> 8 is
      // 254.
      if (alpha == 255) continue;
      auto scale = [alpha](int value) { return static_cast<int>((static_cast<unsigned>(value) * alpha + 128) >> 8); };
      row[x] = qRgba(scale(qRed(row[x])), scale(qGreen(row[x])), scale(qBlue(row[x])), static_cast<int>(alpha));
    }
  }
  // The pixels now carry their alpha multiplied in: tell Qt so without converting again.
  image = std::make_shared<QImage>(straight.constBits(), straight.width(), straight.height(), straight.bytesPerLine(),
                                   QImage::Format_ARGB32_Premultiplied);
  *image = image->copy();
  return S_OK;
}
