/*
 * Removes empty folders depth first through open descriptors, and narrows the access of a file or
 * folder to its owner. The recursion closes each descriptor it is handed, so its callers must not.
 */
#include "common/files/FolderTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/text/Utf.h"

namespace {

// Works below an open folder so that a folder swapped for a link half-way
// never leads the walk out of the tree.
[[nodiscard]] bool RemoveEmptyBelow(int folder) {
  DIR* listing = ::fdopendir(folder);
  if (!listing) {
    ::close(folder);
    return false;
  }
  // One entry that stays marks this folder as not empty, but the loop goes on so that empty
  // siblings are still removed.
  bool empty = true;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    const int child = ::openat(::dirfd(listing), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Files and links fail the open above and so are kept. The order matters: a child can be
    // removed only after its own contents are gone.
    if (child < 0 || !RemoveEmptyBelow(child) || ::unlinkat(::dirfd(listing), entry->d_name, AT_REMOVEDIR) != 0)
      empty = false;
  }
  ::closedir(listing);
  return empty;
}

}  // namespace

BOOL RemoveEmptyFolderTree(const std::wstring& folder) {
  const std::string path = platform::WideToFileName(folder);
  const int handle = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (handle < 0) return FALSE;
  if (!RemoveEmptyBelow(handle)) return FALSE;
  return ::rmdir(path.c_str()) == 0 ? TRUE : FALSE;
}

void SetEveryoneFullAccess(const std::wstring& path) {
  const std::string name = platform::WideToFileName(path);
  const int handle = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (handle < 0) return;
  struct stat status {};
  if (::fstat(handle, &status) == 0) {
    // The type is read and the mode set through one descriptor, so both concern the same file.
    if (S_ISDIR(status.st_mode))
      ::fchmod(handle, S_IRWXU);
    else if (S_ISREG(status.st_mode))
      ::fchmod(handle, S_IRUSR | S_IWUSR);
  }
  ::close(handle);
}
