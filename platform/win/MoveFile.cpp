/*
 * Tries the kernel's no-replace rename first, then a hard link followed by removing the old name.
 */
#include "platform/win/MoveFile.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

int MoveFileWithoutReplacing(const std::string& from, const std::string& to) {
  if (syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // Only these two errors mean the flag or call is unsupported; others, such as EEXIST, are final.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (link(from.c_str(), to.c_str()) != 0) return errno;
  // If the removal fails, the file keeps both names.
  return unlink(from.c_str()) == 0 ? 0 : errno;
}

}  // namespace platform
