#include "JovFilePlayer/services/fileutil/FolderCleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "common/files/FolderTree.h"
#include "common/log/JovLog.h"
#include "platform/text/Utf.h"
#include "platform/win/Thread.h"

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

class Listing {
 public:
  // Takes over the descriptor.
  explicit Listing(int folder) : dir_(::fdopendir(folder)) {
    if (!dir_ && folder >= 0) ::close(folder);
  }
  ~Listing() {
    if (dir_) ::closedir(dir_);
  }
  Listing(const Listing&) = delete;
  Listing& operator=(const Listing&) = delete;

  bool IsOpen() const { return dir_ != nullptr; }
  int Descriptor() const { return ::dirfd(dir_); }
  // The next entry other than "." and ".."; null at the end.
  const dirent* Next() {
    while (const dirent* entry = ::readdir(dir_)) {
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") return entry;
    }
    return nullptr;
  }

 private:
  DIR* dir_;
};

bool IsFolderEntry(int folder, const char* name) {
  struct stat status {};
  return ::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
}

[[nodiscard]] bool DeleteBelow(int folder) {
  Listing listing(folder);
  if (!listing.IsOpen()) return false;
  while (const dirent* entry = listing.Next()) {
    if (IsFolderEntry(listing.Descriptor(), entry->d_name)) {
      const int child = ::openat(listing.Descriptor(), entry->d_name, kFolderFlags);
      if (child < 0 || !DeleteBelow(child)) return false;
      if (::unlinkat(listing.Descriptor(), entry->d_name, AT_REMOVEDIR) != 0) return false;
    } else if (::unlinkat(listing.Descriptor(), entry->d_name, 0) != 0) {
      return false;
    }
  }
  return true;
}

struct OldFileCandidate {
  std::string relativePath;
  timespec lastWrite;
};

class Budget {
 public:
  explicit Budget(ULONGLONG milliseconds) : start_(platform::GetTickCount64()), milliseconds_(milliseconds) {}
  bool IsUsedUp() const { return platform::GetTickCount64() - start_ >= milliseconds_; }

 private:
  ULONGLONG start_;
  ULONGLONG milliseconds_;
};

// Collects the regular files below folder until the budget is used up.
void CollectFiles(int folder, const std::string& prefix, const Budget& budget, std::vector<OldFileCandidate>& files) {
  Listing listing(folder);
  if (!listing.IsOpen()) return;
  for (;;) {
    if (budget.IsUsedUp()) return;
    const dirent* entry = listing.Next();
    if (!entry) return;
    struct stat status {};
    if (::fstatat(listing.Descriptor(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const std::string path = prefix + entry->d_name;
    if (S_ISDIR(status.st_mode)) {
      const int child = ::openat(listing.Descriptor(), entry->d_name, kFolderFlags);
      if (child >= 0) CollectFiles(child, path + "/", budget, files);
    } else if (S_ISREG(status.st_mode)) {
      files.push_back({path, status.st_mtim});
    }
  }
}

// Removes a collected file through its folders one by one, so that a folder
// swapped for a link since the listing leads nowhere.
bool UnlinkBelow(int root, const std::string& relativePath) {
  int folder = ::dup(root);
  std::size_t start = 0;
  for (std::size_t slash = relativePath.find('/'); folder >= 0 && slash != std::string::npos;
       slash = relativePath.find('/', start)) {
    const std::string part = relativePath.substr(start, slash - start);
    const int child = ::openat(folder, part.c_str(), kFolderFlags);
    ::close(folder);
    folder = child;
    start = slash + 1;
  }
  if (folder < 0) return false;
  const std::string name = relativePath.substr(start);
  struct stat status {};
  const bool removed = ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode) &&
                       ::unlinkat(folder, name.c_str(), 0) == 0;
  ::close(folder);
  return removed;
}

bool IsOlder(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

}  // namespace

BOOL DeleteFolderTree(const std::wstring& folder) {
  const std::string path = platform::WideToUtf8(folder);
  const int handle = ::open(path.c_str(), kFolderFlags);
  if (handle < 0 || !DeleteBelow(handle)) return FALSE;
  return ::rmdir(path.c_str()) == 0 ? TRUE : FALSE;
}

BOOL RemoveEmptyFolders(const std::wstring& folder) { return RemoveEmptyFolderTree(folder); }

BOOL DeleteOldFiles(IJovLogWriter* logWriter, const std::wstring& folder, int days, ULONGLONG budgetMs) {
  const CJovLog log(logWriter);
  log.Info(L"delete old files. folder : %s, thredhold days : %d", folder.c_str(), days);
  const Budget budget(budgetMs);
  const std::string root = platform::WideToUtf8(folder);
  const int rootHandle = ::open(root.c_str(), kFolderFlags);
  if (rootHandle < 0) return budget.IsUsedUp() ? TRUE : FALSE;
  std::vector<OldFileCandidate> files;
  CollectFiles(::dup(rootHandle), {}, budget, files);
  BOOL result = FALSE;
  if (budget.IsUsedUp()) {
    result = TRUE;
  } else {
    std::stable_sort(files.begin(), files.end(), [](const OldFileCandidate& a, const OldFileCandidate& b) {
      return IsOlder(a.lastWrite, b.lastWrite);
    });
    timespec limit{};
    ::clock_gettime(CLOCK_REALTIME, &limit);
    limit.tv_sec -= static_cast<std::time_t>(days) * 86400;
    for (const OldFileCandidate& file : files) {
      if (budget.IsUsedUp()) {
        result = TRUE;
        break;
      }
      if (IsOlder(limit, file.lastWrite)) continue;
      const std::wstring path = platform::Utf8ToWide(root + "/" + file.relativePath);
      if (UnlinkBelow(rootHandle, file.relativePath))
        log.Info(L"delete succeeded : %s", path.c_str());
      else
        log.Warn(L"delete failed : %s", path.c_str());
    }
  }
  ::close(rootHandle);
  return result;
}
