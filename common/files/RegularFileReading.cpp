/*
 * Opens a descriptor, checks it with fstat and hands that same descriptor to the QFile, so the
 * path is looked up only once.
 */
#include "common/files/RegularFileReading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/text/Path.h"

bool OpenRegularFileForReading(const std::wstring& path, QFile& file) {
  if (path.empty()) return false;
  const std::filesystem::path name = platform::PathFromWide(path);
  const int descriptor = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat facts {};
  if (::fstat(descriptor, &facts) != 0 || !S_ISREG(facts.st_mode)) {
    ::close(descriptor);
    return false;
  }
  // AutoCloseHandle makes file the descriptor's owner, but only once open succeeds.
  if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(descriptor);
    return false;
  }
  return true;
}
