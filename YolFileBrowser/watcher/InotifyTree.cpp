#include "YolFileBrowser/watcher/InotifyTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

namespace {

// The last two flags are no events: they make the add fail when the path is not a folder or is a
// link.
constexpr unsigned kWatchMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO |
                                IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;

// Whether the entry of the listing open as handle is a folder (not a link).
// File systems that do not keep the type in their listings report it as
// unknown: a stat of the entry tells then.
bool IsFolder(int handle, const dirent64& entry) {
  if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
  struct stat status {};
  return ::fstatat(handle, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
}

// The folders directly below path, links left out. The listing is read
// straight from the descriptor: a DIR stream would cost two more system calls
// and an allocation for every folder of a large tree.
std::vector<std::string> SubFolders(const std::string& path) {
  std::vector<std::string> found;
  const int handle = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (handle < 0) return found;
  alignas(dirent64) char listing[32768];
  ssize_t filled = 0;
  while ((filled = ::getdents64(handle, listing, sizeof listing)) > 0) {
    for (ssize_t offset = 0; offset < filled;) {
      const auto* entry = reinterpret_cast<const dirent64*>(listing + offset);
      offset += entry->d_reclen;
      const std::string_view name = entry->d_name;
      if (name == "." || name == ".." || !IsFolder(handle, *entry)) continue;
      std::string folder;
      folder.reserve(path.size() + 1 + name.size());
      folder.append(path).append(1, '/').append(name);
      found.push_back(std::move(folder));
    }
  }
  ::close(handle);
  return found;
}

}  // namespace

bool InotifyTree::Add(const std::string& path, bool subTree) {
  const int watch = ::inotify_add_watch(fd_, path.c_str(), kWatchMask);
  if (watch < 0) {
    // ENOSPC means the watch limit is used up; another error, such as a folder just deleted, skips
    // this folder alone.
    if (errno == ENOSPC) limitReached_ = true;
    return false;
  }
  // Adding a folder already watched returns its existing number, so this replaces the record.
  folders_[watch] = {path, subTree};
  return true;
}

void InotifyTree::AddTree(const std::string& path) {
  std::vector<std::string> pending = SubFolders(path);
  while (!pending.empty() && !limitReached_) {
    const std::string folder = std::move(pending.back());
    pending.pop_back();
    // Watched before it is listed, so that a sub-folder made in between is not missed: it shows up
    // in the listing, as an event, or both.
    if (!Add(folder, true)) continue;
    for (std::string& below : SubFolders(folder)) pending.push_back(std::move(below));
  }
}

bool InotifyTree::Watch(const std::string& folder, bool subTree) {
  if (!Add(folder, subTree)) return false;
  if (subTree) AddTree(folder);
  return true;
}

void InotifyTree::Forget(std::string path) {
  for (auto it = folders_.begin(); it != folders_.end();) {
    const std::string& folder = it->second.path;
    // The slash test spares siblings: for /a/b, /a/b/c goes but /a/bc stays.
    const bool below = folder.starts_with(path) && (folder.size() == path.size() || folder[path.size()] == '/');
    if (!below) {
      ++it;
      continue;
    }
    ::inotify_rm_watch(fd_, it->first);
    it = folders_.erase(it);
  }
}

std::string InotifyTree::PathOf(int watch, const char* name) const {
  const auto found = folders_.find(watch);
  if (found == folders_.end()) return {};
  return name && *name ? found->second.path + "/" + name : found->second.path;
}

void InotifyTree::Follow(int watch, unsigned mask, const char* name) {
  const auto found = folders_.find(watch);
  if (found == folders_.end()) return;
  // The kernel has already removed this watch, so only the record goes. After Forget, this event
  // finds no record and ends above.
  if (mask & IN_IGNORED) {
    folders_.erase(found);
    return;
  }
  // The watch of a moved folder goes with it, wherever it went. Within the
  // tree the folder's new parent sees it arrive and watches it anew.
  if ((mask & IN_MOVED_FROM) && (mask & IN_ISDIR) && name && *name) {
    Forget(found->second.path + "/" + name);
    return;
  }
  if (mask & IN_MOVE_SELF) {
    Forget(found->second.path);
    return;
  }
  const bool newFolder = (mask & IN_ISDIR) && (mask & (IN_CREATE | IN_MOVED_TO)) && name && *name;
  if (!newFolder || !found->second.subTree || limitReached_) return;
  const std::string path = found->second.path + "/" + name;
  // Sub-folders may have been made before this watch existed and would send no event here, so they
  // are searched for now.
  if (Add(path, true)) AddTree(path);
}
