#include "PaxContentParser/file/CReplacingFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

#include "platform/win/ErrnoResult.h"

namespace {

[[nodiscard]] HRESULT LastError() { return platform::HResultFromErrno(errno); }

struct DirectoryCloser {
  void operator()(DIR* directory) const { ::closedir(directory); }
};

// The random part that mkostemp fills in.
constexpr std::size_t kRandomLength = 6;

// "." and 64 bits of the target's name (FNV-1a) in hexadecimal, then ".":
// the same for every save of a target, short whatever the target's length.
std::string TemporaryPrefix(const std::filesystem::path& name) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (const char c : name.string()) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3u;
  }
  char text[20];
  std::snprintf(text, sizeof text, ".%016llx.", static_cast<unsigned long long>(hash));
  return text;
}

// Ours, a plain file, and not locked by a save still writing it.
bool IsAbandoned(const std::filesystem::path& file) {
  const int descriptor = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat status {};
  const bool abandoned = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
                         ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
  ::close(descriptor);
  return abandoned;
}

}  // namespace

CReplacingFile::CReplacingFile(std::filesystem::path target) : target_(std::move(target)) {}

CReplacingFile::~CReplacingFile() { Discard(); }

void CReplacingFile::Discard() {
  if (file_ >= 0) ::close(file_);
  file_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

HRESULT CReplacingFile::Open() {
  if (target_.filename().empty()) return platform::HResultFromErrno(EISDIR);
  const std::filesystem::path folder = target_.parent_path();
  std::error_code ignored;
  if (!folder.empty()) std::filesystem::create_directories(folder, ignored);

  const std::string prefix = TemporaryPrefix(target_.filename());
  std::string pattern = (folder / (prefix + std::string(kRandomLength, 'X'))).string();
  file_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (file_ < 0) return LastError();
  temporary_ = pattern;
  // Held until the file is in place: another save of the same target must
  // not take it for a leftover. A file system without locks only loses that.
  ::flock(file_, LOCK_EX | LOCK_NB);
  if (const HRESULT hr = TakeOverAccess(); FAILED(hr)) {
    Discard();
    return hr;
  }
  RemoveLeftovers(prefix);
  return S_OK;
}

HRESULT CReplacingFile::TakeOverAccess() {
  struct stat old {};
  if (::lstat(target_.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return S_OK;
  // Without the old group, the group bits would open the file to whatever
  // group it has now.
  const bool groupKept = ::fchown(file_, static_cast<uid_t>(-1), old.st_gid) == 0;
  const mode_t mode = old.st_mode & (groupKept ? (S_IRWXU | S_IRWXG) : S_IRWXU);
  return ::fchmod(file_, mode) == 0 ? S_OK : LastError();
}

// Reads the folder with POSIX calls: libstdc++'s non-throwing directory
// iterator ends the process when it cannot allocate.
void CReplacingFile::RemoveLeftovers(const std::string& prefix) const {
  const std::filesystem::path folder = target_.parent_path().empty() ? "." : target_.parent_path();
  const std::unique_ptr<DIR, DirectoryCloser> listing(::opendir(folder.c_str()));
  if (!listing) return;
  while (const dirent* entry = ::readdir(listing.get())) {
    const std::string_view name(entry->d_name);
    if (name.size() != prefix.size() + kRandomLength || !name.starts_with(prefix)) continue;
    const std::filesystem::path path = folder / name;
    if (path == temporary_ || !IsAbandoned(path)) continue;
    ::unlink(path.c_str());
  }
}

HRESULT CReplacingFile::Commit() {
  if (file_ < 0) return E_UNEXPECTED;
  HRESULT hr = ::fsync(file_) == 0 ? S_OK : LastError();
  // Renamed while still locked, so that no other save removes it first.
  if (SUCCEEDED(hr) && ::rename(temporary_.c_str(), target_.c_str()) != 0) hr = LastError();
  if (FAILED(hr)) {
    Discard();
    return hr;
  }
  // Everything reached the disk with the fsync; closing cannot lose it.
  ::close(file_);
  file_ = -1;
  temporary_.clear();
  // The rename itself reaches the disk with the folder.
  const std::filesystem::path folder = target_.parent_path().empty() ? "." : target_.parent_path();
  const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
  return S_OK;
}
