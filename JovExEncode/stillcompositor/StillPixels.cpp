/*
 * Decodes a still into 32-bit ARGB and turns it into tightly packed, premultiplied bytes at video
 * levels. The image LoadStillFile returns can go straight to PrepareStillPixels, or to
 * PrepareScaledStill, which resizes it first and then uses the same preparation. No state is kept
 * between calls.
 */
#include "JovExEncode/stillcompositor/StillPixels.h"

#include <QImageReader>
#include <algorithm>
#include <cstring>

#include "common/files/RegularFileReading.h"
#include "platform/ipp/Ippi.h"

namespace {

// The decoder may not hold more than an 8192 x 8192 ARGB picture.
constexpr int kAllocationLimitMiB = 256;

// 0..255 onto 16..235: x 220 / 256, then + 16.
constexpr Ipp8u kVideoLevelScale = 220;
constexpr Ipp8u kVideoLevelBlack = 16;
constexpr int kScaleBits = 8;

}  // namespace

std::optional<QImage> LoadStillFile(const std::wstring& path) {
  QFile file;
  if (!OpenRegularFileForReading(path, file)) return std::nullopt;
  QImageReader reader(&file);
  reader.setAllocationLimit(kAllocationLimitMiB);
  // This size is known before the pixels are decoded, so an oversized picture costs no picture
  // memory. A format that cannot tell its size up front is refused too.
  const QSize size = reader.size();
  if (!size.isValid() || size.width() > kMaxStillSide || size.height() > kMaxStillSide) return std::nullopt;
  QImage image = reader.read();
  if (image.isNull() || image.width() > kMaxStillSide || image.height() > kMaxStillSide) return std::nullopt;
  return image.convertToFormat(QImage::Format_ARGB32);
}

StillPixels PrepareStillPixels(const QImage& still, INT opacity) {
  const QImage argb = still.format() == QImage::Format_ARGB32 ? still : still.convertToFormat(QImage::Format_ARGB32);
  StillPixels pixels;
  pixels.width = argb.width();
  pixels.height = argb.height();
  const int rowBytes = pixels.width * 4;
  pixels.bytes.resize(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(pixels.height));
  // An empty image ends here with no bytes, as the Ipp calls need a region of at least one pixel.
  if (pixels.bytes.empty()) return pixels;
  for (int y = 0; y < pixels.height; ++y)
    std::memcpy(pixels.bytes.data() + static_cast<std::size_t>(y) * rowBytes, argb.constScanLine(y),
                static_cast<std::size_t>(rowBytes));

  // Opacity outside 0 to 100 is clamped; 50 gives 50 * 255 / 100 = 127.
  const auto alpha = static_cast<Ipp8u>(std::clamp(opacity, 0, 100) * 255 / 100);
  // Each pixel's three colour bytes are one row of a region three bytes
  // wide with a step of four, so alpha is left alone.
  const IppiSize colours{3, pixels.width * pixels.height};
  // With the addition below, 255 becomes 255 * 220 / 256 = 219, then 235, and 0 becomes 16.
  ippiMulC_8u_C1IRSfs(kVideoLevelScale, pixels.bytes.data(), 4, colours, kScaleBits);
  ippiAddC_8u_C1IRSfs(kVideoLevelBlack, pixels.bytes.data(), 4, colours, 0);
  ippiMulC_8u_C1IRSfs(alpha, pixels.bytes.data() + 3, 4, {1, pixels.width * pixels.height}, kScaleBits);
  // Premultiplying comes last because it needs the final alpha, and the added 16 must be weighted
  // by alpha as well.
  ippiAlphaPremul_8u_AC4IR(pixels.bytes.data(), rowBytes, {pixels.width, pixels.height});
  return pixels;
}

std::optional<StillPixels> PrepareScaledStill(const QImage& still, INT width, INT height, INT opacity) {
  if (width < 1 || height < 1 || width > kMaxStillSide || height > kMaxStillSide) return std::nullopt;
  const QImage scaled = still.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (scaled.isNull()) return std::nullopt;
  return PrepareStillPixels(scaled, opacity);
}
