/*
 * Reads stills within a memory limit, and writes them so that the target name appears only once
 * the file is complete. Probing and reading share OpenChecked, which refuses a picture by its
 * stated size before any pixels are decoded. Writing encodes in memory, stores the bytes under a
 * temporary name and renames it at the end. Each failure returns E_FAIL with its reason in why,
 * which success leaves untouched.
 */
#include "JovStillViewer/view/StillImageFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/text/Path.h"

namespace {

QString ErrnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// write may take fewer bytes than asked, so the loop goes on from where it stopped. An interrupted
// call is repeated; a result of zero counts as failure, or the loop might not end.
[[nodiscard]] bool WriteAll(int descriptor, const QByteArray& bytes) {
  const char* at = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(descriptor, at, static_cast<size_t>(left));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    at += written;
    left -= written;
  }
  return true;
}

}  // namespace

namespace {

// A reader over the file with the allocation limit, after the file and size checks.
[[nodiscard]] HRESULT OpenChecked(const std::wstring& path, QImageReader& reader, QSize& size, QString& why) {
  std::error_code error;
  const std::filesystem::path file = platform::PathFromWide(path);
  // With the error argument a missing or unreachable file gives false instead of an exception.
  if (!std::filesystem::is_regular_file(file, error)) {
    why = QStringLiteral("not a regular file");
    return E_FAIL;
  }
  reader.setFileName(QString::fromStdString(file.string()));
  reader.setAllocationLimit(kStillAllocationLimitMiB);
  reader.setAutoTransform(true);
  size = reader.size();
  if (!size.isValid()) {
    why = reader.errorString();
    return E_FAIL;
  }
  // The decoded picture and its 32-bit copy, as the reader's stills count
  // them: four bytes a pixel each.
  const qint64 bytes = 2 * static_cast<qint64>(size.width()) * size.height() * 4;
  // A still of 4000 x 3000 pixels counts as 96,000,000 bytes. The sum is done in 64 bits, as large
  // sides would overflow an int.
  if (bytes > static_cast<qint64>(kStillAllocationLimitMiB) * 1024 * 1024) {
    why = QStringLiteral("%1 x %2 pixels exceed the allocation limit").arg(size.width()).arg(size.height());
    return E_FAIL;
  }
  return S_OK;
}

}  // namespace

HRESULT ProbeStillImage(const std::wstring& path, QSize& size, QString& why) {
  QImageReader reader;
  return OpenChecked(path, reader, size, why);
}

HRESULT ReadStillImage(const std::wstring& path, QImage& image, QString& why, QSize scaledSize) {
  // Cleared first, so that a failed read does not leave the caller with the previous picture.
  image = QImage();
  QImageReader reader;
  QSize size;
  if (FAILED(OpenChecked(path, reader, size, why))) return E_FAIL;
  // scaledSize is only a wish: it applies to an untransformed JPEG that is larger in both
  // directions. Other pictures come back at full size, so the caller must go by the size of the
  // image it gets.
  if (scaledSize.isValid() && scaledSize.width() < size.width() && scaledSize.height() < size.height() &&
      reader.format() == "jpeg" && reader.transformation() == QImageIOHandler::TransformationNone) {
    reader.setScaledSize(scaledSize);
  }
  QImage decoded;
  if (!reader.read(&decoded)) {
    why = reader.errorString();
    return E_FAIL;
  }
  image = decoded.convertToFormat(QImage::Format_RGB32);
  if (image.isNull()) {
    why = QStringLiteral("the picture cannot be converted");
    return E_FAIL;
  }
  return S_OK;
}

const char* StillWriteFormat(INT stillFileType) {
  switch (stillFileType) {
    case 0:
      return "BMP";
    case 2:
    case 5:
      return "TIFF";
    case 3:
    case 6:
      return "PNG";
    // Every type not listed, negative ones included, is written as JPEG.
    default:
      return "JPEG";
  }
}

HRESULT WriteStillImage(const QImage& image, INT stillFileType, const std::wstring& path, QString& why) {
  if (image.isNull()) {
    why = QStringLiteral("nothing to write");
    return E_FAIL;
  }
  const char* format = StillWriteFormat(stillFileType);
  QByteArray encoded;
  QBuffer buffer(&encoded);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (std::strcmp(format, "JPEG") == 0) writer.setQuality(kStillJpegQuality);
  // An encoder failure ends here, before anything has been created on disk.
  if (!writer.write(image)) {
    why = writer.errorString();
    return E_FAIL;
  }

  const std::filesystem::path target = platform::PathFromWide(path);
  // The temporary file lies beside the target, "scan.png" as ".~scan.png.tmp", because a rename
  // cannot cross file systems.
  const std::filesystem::path temporary = target.parent_path() / (".~" + target.filename().string() + ".tmp");
  // The umask decides the rest; others never get to write a patient's still.
  const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH);
  // O_EXCL makes open fail when the temporary name already exists; that file is then neither
  // overwritten nor removed.
  if (descriptor < 0) {
    why = ErrnoText(errno);
    return E_FAIL;
  }
  // The bytes are flushed to disk before the rename, so that the final name does not appear ahead
  // of its contents.
  const bool stored = WriteAll(descriptor, encoded) && ::fsync(descriptor) == 0;
  // Kept now because close may change errno.
  const int writeError = errno;
  // close stands first in the condition so that it runs even when storing failed.
  if (::close(descriptor) != 0 || !stored) {
    why = ErrnoText(stored ? errno : writeError);
    ::unlink(temporary.c_str());
    return E_FAIL;
  }
  // RENAME_NOREPLACE fails if the target exists, so an earlier still is kept and only the
  // temporary file is removed.
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
    why = ErrnoText(errno);
    ::unlink(temporary.c_str());
    return E_FAIL;
  }
  return S_OK;
}
