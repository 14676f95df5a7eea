/*
 * Creates or tightens a store's file and folders through POSIX calls, working on an open
 * descriptor so that the file checked is the file changed.
 */
#include "YolFileBrowser/store/PrivateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

bool PrepareStoreFile(const std::filesystem::path& file) {
  std::filesystem::path partial;
  for (const auto& part : file.parent_path()) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  // O_NONBLOCK keeps the open from waiting when the name belongs to a pipe; only regular files
  // pass below.
  const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  // A link is opened by SQLite as before, its target's mode left alone.
  if (descriptor < 0) return errno == ELOOP;
  struct stat status {};
  const bool regular = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
  const bool made = regular && ((status.st_mode & 077) == 0 || ::fchmod(descriptor, 0600) == 0);
  ::close(descriptor);
  return made;
}

void MakeFilePrivate(const std::string& path) {
  ::fchmodat(AT_FDCWD, path.c_str(), S_IRUSR | S_IWUSR, AT_SYMLINK_NOFOLLOW);
}
