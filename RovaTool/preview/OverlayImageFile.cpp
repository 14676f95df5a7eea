#include "RovaTool/preview/OverlayImageFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QImageReader>

#include "platform/text/Path.h"

namespace {

// The most one overlay image may take decoded, in MiB: an 8K ARGB picture.
constexpr int kAllocationLimitMiB = 128;

}  // namespace

std::optional<QImage> LoadOverlayImage(const std::wstring& path) {
  if (path.empty()) return std::nullopt;
  const std::filesystem::path name = platform::PathFromWide(path);
  // Opened without blocking and checked on the descriptor, so what is read
  // is what was checked.
  const int descriptor = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return std::nullopt;
  struct stat facts {};
  if (::fstat(descriptor, &facts) != 0 || !S_ISREG(facts.st_mode)) {
    ::close(descriptor);
    return std::nullopt;
  }
  QFile file;
  if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(descriptor);
    return std::nullopt;
  }
  QImageReader reader(&file);
  reader.setAllocationLimit(kAllocationLimitMiB);
  QImage image = reader.read();
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) return std::nullopt;
  return image;
}
