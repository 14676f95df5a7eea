#include "RovaTool/preview/OverlayImageFile.h"

#include <QImageReader>

#include "common/files/RegularFileReading.h"

namespace {

// The most one overlay image may take decoded, in MiB: an 8K ARGB picture.
constexpr int kAllocationLimitMiB = 128;

}  // namespace

std::optional<QImage> LoadOverlayImage(const std::wstring& path) {
  QFile file;
  if (!OpenRegularFileForReading(path, file)) return std::nullopt;
  QImageReader reader(&file);
  reader.setAllocationLimit(kAllocationLimitMiB);
  QImage image = reader.read();
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) return std::nullopt;
  return image;
}
