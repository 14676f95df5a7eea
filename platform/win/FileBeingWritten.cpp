/*
 * Probes the file through a read-only descriptor; a file that cannot be opened counts as not being
 * written.
 */
#include "platform/win/FileBeingWritten.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include <ctime>

#include "platform/text/Path.h"

namespace platform {
namespace {

constexpr time_t kRecentWriteSeconds = 3;

bool WrittenRecently(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return false;
  const time_t now = time(nullptr);
  // A last write at second 100 counts as recent up to and including second 103.
  return info.st_mtim.tv_sec + kRecentWriteSeconds >= now;
}

}  // namespace

bool IsFileBeingWritten(const std::wstring& path) {
  const int fd = open(PathFromWide(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool writing = false;
  if (fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
    // The lease was only a probe; keeping it could delay a writer's open.
    fcntl(fd, F_SETLEASE, F_UNLCK);
  } else if (errno == EAGAIN) {
    writing = true;
  } else {
    writing = WrittenRecently(fd);
  }
  close(fd);
  return writing;
}

}  // namespace platform
