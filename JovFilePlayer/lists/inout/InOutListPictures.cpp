#include "JovFilePlayer/lists/inout/InOutListPictures.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPainter>
#include <optional>

#include "JovFilePlayer/lists/inout/JpegScaledDecode.h"
#include "platform/text/Path.h"

namespace {

// The whole file, read through one descriptor that was checked to be a
// regular file within the cap; null otherwise. A FIFO or a device never
// blocks the read, a link is not followed.
std::optional<QByteArray> ReadPictureFile(const std::wstring& path) {
  const std::string name = platform::PathFromWide(path).string();
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::optional<QByteArray> bytes;
  struct stat status {};
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
      status.st_size <= kInOutPictureFileLimit) {
    QByteArray data(static_cast<qsizetype>(status.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < data.size()) {
      const ssize_t got = read(fd, data.data() + done, static_cast<size_t>(data.size() - done));
      if (got <= 0) break;
      done += got;
    }
    if (done == data.size()) bytes = std::move(data);
  }
  close(fd);
  return bytes;
}

}  // namespace

QSize InOutThumbnailSize(float scaleX, float scaleY) {
  return QSize(static_cast<int>(scaleX * 30.0F * 96.0F / 72.0F), static_cast<int>(scaleY * 30.0F));
}

std::shared_ptr<QImage> FitThumbnail(const QImage& picture, QSize size) {
  if (picture.isNull() || size.isEmpty()) return nullptr;
  auto thumbnail = std::make_shared<QImage>(size, QImage::Format_RGB32);
  thumbnail->fill(Qt::black);
  const QSize fitted = picture.size().scaled(size, Qt::KeepAspectRatio);
  QPainter painter(thumbnail.get());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRect(QPoint((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2), fitted),
                    picture);
  return thumbnail;
}

std::shared_ptr<QImage> LoadThumbnailPicture(const std::wstring& path, QSize size) {
  std::optional<QByteArray> bytes = ReadPictureFile(path);
  if (!bytes) return nullptr;
  // Twice the thumbnail, so that the smooth fit still has pixels to blend.
  if (std::optional<QImage> jpeg = DecodeScaledJpeg(*bytes, size * 2, kInOutPicturePixelLimit))
    return FitThumbnail(*jpeg, size);
  QBuffer buffer(&*bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize stored = reader.size();
  if (!stored.isValid() || INT64{stored.width()} * stored.height() > kInOutPicturePixelLimit) return nullptr;
  // Decoders that can scale while they read (JPEG) then never hold the full picture.
  const QSize fitted = stored.scaled(size, Qt::KeepAspectRatio);
  if (!fitted.isEmpty() && fitted.width() * 4 < stored.width()) reader.setScaledSize(fitted * 2);
  const QImage picture = reader.read();
  return FitThumbnail(picture, size);
}
