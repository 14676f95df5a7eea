/*
 * Makes private work folders, picks free file names in them and removes whole trees. Removal walks
 * by open folder descriptors instead of full paths, so each step starts from the folder already
 * opened, even if a path is renamed meanwhile. DeleteFolderTree checks the path as text, opens its
 * way down from the root, and leaves the emptying to RemoveContents, which calls itself for
 * subfolders.
 */
#include "JovExEncode/workfolder/WorkFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/Format.h"
#include "platform/text/Path.h"

namespace {

constexpr int kMostNumberedNames = 9999;
// With O_NOFOLLOW the open fails when the last component is a link.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Owns one file descriptor and closes it at the end of its scope; a negative value stands for a
// failed open and is not closed.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

bool Exists(const std::filesystem::path& path) {
  struct stat status {};
  // lstat looks at the link itself, so a link whose target is gone still counts as a taken name.
  return ::lstat(path.c_str(), &status) == 0;
}

// The names in the open folder, without "." and ".."; false when it cannot
// be read to its end.
[[nodiscard]] bool ListNames(int folder, std::vector<std::string>& names) {
  // closedir closes the descriptor it was given, so the listing works on a duplicate and folder
  // stays usable. The two share one read position: list a folder once per open.
  const int listing = ::dup(folder);
  if (listing < 0) return false;
  DIR* entries = ::fdopendir(listing);
  if (!entries) {
    ::close(listing);
    return false;
  }
  for (;;) {
    // readdir returns null both at the end and on an error; only errno, cleared beforehand, tells
    // them apart.
    errno = 0;
    const dirent* entry = ::readdir(entries);
    if (!entry) break;
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  // Read before closedir, which may change errno.
  const bool complete = errno == 0;
  ::closedir(entries);
  return complete;
}

// Removes everything inside the open folder; false at the first failure.
bool RemoveContents(int folder) {
  std::vector<std::string> names;
  // The names are collected before anything is removed, so the listing is not disturbed by its own
  // deletions.
  if (!ListNames(folder, names)) return false;
  for (const std::string& name : names) {
    struct stat status {};
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISDIR(status.st_mode)) {
      // If the entry became a link since the check above, this open fails instead of following it.
      // One descriptor stays open per level of depth.
      const Descriptor child(::openat(folder, name.c_str(), kFolderFlags));
      if (!child.Valid() || !RemoveContents(child.Get()) || ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0)
        return false;
    } else if (::unlinkat(folder, name.c_str(), 0) != 0) {
      return false;
    }
  }
  return true;
}

// The components of folder below root; empty when folder is not below it.
std::vector<std::string> ComponentsBelow(const std::filesystem::path& root, const std::filesystem::path& folder) {
  // Purely textual: for root /tmp/w, the folder /tmp/w/a/../b/c gives b and c, while /tmp/x gives
  // ../x and so an empty result. The root itself gives "." and is empty too.
  const std::filesystem::path relative = folder.lexically_normal().lexically_relative(root.lexically_normal());
  std::vector<std::string> components;
  for (const std::filesystem::path& part : relative) {
    const std::string text = part.string();
    if (text.empty() || text == ".") continue;
    if (text == "..") return {};
    components.push_back(text);
  }
  return components;
}

}  // namespace

int MakeWorkFolder(const std::wstring& folder) {
  const std::filesystem::path path = platform::PathFromWide(folder);
  std::filesystem::path made;
  for (const std::filesystem::path& part : path) {
    made /= part;
    // EEXIST is passed over, and folders already there keep their mode. It is also the answer for
    // a plain file, hence the final IsFolder check.
    if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  }
  return IsFolder(folder) ? 0 : ENOTDIR;
}

bool IsFolder(const std::wstring& path) {
  struct stat status {};
  return ::stat(platform::PathFromWide(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::wstring UniqueWorkFilePath(const std::wstring& folder, std::wstring_view stem, std::wstring_view extension) {
  const std::filesystem::path base = platform::PathFromWide(folder);
  std::wstring name = std::wstring(stem) + std::wstring(extension);
  // The name is only chosen, not reserved: until the file is created, another call returns the
  // same path. The last name tried ends in -9999.
  for (int number = 1; Exists(base / platform::PathFromWide(name)); ++number) {
    if (number > kMostNumberedNames) return {};
    name = platform::FormatWide(L"%s-%04d%s", std::wstring(stem).c_str(), number, std::wstring(extension).c_str());
  }
  return platform::WideFromPath(base / platform::PathFromWide(name));
}

BOOL DeleteFolderTree(const std::wstring& root, const std::wstring& folder) {
  const std::vector<std::string> components =
      ComponentsBelow(platform::PathFromWide(root), platform::PathFromWide(folder));
  // This also keeps the root itself from being removed.
  if (components.empty()) return FALSE;
  // The temp folder itself may be a link the installation made; below it
  // every step is taken without following one.
  auto parent =
      std::make_unique<Descriptor>(::open(platform::PathFromWide(root).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Stops one component short: for a, b, c it opens a and then b, because c has to be unlinked
  // through its parent. The old descriptor is closed only after the next one is open.
  for (size_t i = 0; parent->Valid() && i + 1 < components.size(); ++i)
    parent = std::make_unique<Descriptor>(::openat(parent->Get(), components[i].c_str(), kFolderFlags));
  if (!parent->Valid()) return FALSE;
  const std::string& name = components.back();
  const Descriptor target(::openat(parent->Get(), name.c_str(), kFolderFlags));
  if (!target.Valid() || !RemoveContents(target.Get())) return FALSE;
  return ::unlinkat(parent->Get(), name.c_str(), AT_REMOVEDIR) == 0 ? TRUE : FALSE;
}
