/*
 * Checks the path before Qt opens it, and answers a failure with a null image.
 */
#include "JovFilePlayer/lists/still/StillPictureFile.h"

#include <sys/stat.h>

#include <QImageReader>

#include "platform/text/Path.h"

QImage ReadStillPicture(const std::wstring& path) {
  const std::string name = platform::PathFromWide(path).string();
  struct stat status {};
  // lstat does not follow links, so a symbolic link is refused too.
  if (path.empty() || lstat(name.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
  QImageReader reader(QString::fromStdString(name));
  reader.setAllocationLimit(kStillPictureAllocationLimitMiB);
  return reader.read();
}
