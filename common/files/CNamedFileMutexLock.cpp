#include "common/files/CNamedFileMutexLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/text/Utf.h"

namespace {

constexpr std::size_t kMaxNameLength = 260;
// NAME_MAX of the usual file systems, less the ".lock" suffix.
constexpr std::size_t kMaxFileNameStem = 250;

bool IsNameCharacter(char16_t unit) {
  return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z') || (unit >= u'0' && unit <= u'9') ||
         unit == u'-' || unit == u'.' || unit == u'_';
}

// Makes folder when missing and insists that it is a real folder of the
// user's own that nobody else may enter.
void EnsurePrivateFolder(const std::filesystem::path& folder) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) throw std::runtime_error("Failed to create mutex");
  struct stat status {};
  if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != geteuid())
    throw std::runtime_error("Failed to create mutex");
  if ((status.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0)
    throw std::runtime_error("Failed to create mutex");
}

// The runtime folder, else the user's cache folder: a folder under the shared
// temporary folder could be made first by another account, which would keep
// every lock from being taken.
std::filesystem::path LockBaseFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) return runtime;
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/') return cache;
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return std::filesystem::path(home) / ".cache";
  throw std::runtime_error("Failed to create mutex");
}

std::filesystem::path LockFolder() {
  const std::filesystem::path zarvo = PrivateRuntimeFolder();
  EnsurePrivateFolder(zarvo / "Locks");
  return zarvo / "Locks";
}

}  // namespace

std::filesystem::path PrivateRuntimeFolder() {
  const std::filesystem::path base = LockBaseFolder();
  std::filesystem::path partial;
  for (const auto& part : base) {
    partial /= part;
    if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) throw std::runtime_error("Failed to create mutex");
  }
  const std::filesystem::path zarvo = base / "Zarvo";
  EnsurePrivateFolder(zarvo);
  return zarvo;
}

std::wstring NamedFileMutexName(std::wstring_view path) {
  std::wstring name;
  for (char16_t unit : platform::WideToUtf16(path)) {
    if (name.size() == kMaxNameLength) break;
    name += IsNameCharacter(unit) ? static_cast<wchar_t>(unit) : L'_';
  }
  return name;
}

std::filesystem::path NamedFileMutexLockPath(std::wstring_view path) {
  const std::wstring name = NamedFileMutexName(path);
  return LockFolder() / (platform::WideToUtf8(std::wstring_view(name).substr(0, kMaxFileNameStem)) + ".lock");
}

CNamedFileMutexLock::CNamedFileMutexLock(std::wstring_view path) {
  const std::filesystem::path lockPath = NamedFileMutexLockPath(path);
  descriptor_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (descriptor_ < 0) throw std::runtime_error("Failed to create mutex");
  while (flock(descriptor_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    close(descriptor_);
    descriptor_ = -1;
    throw std::runtime_error("Failed to acquire mutex");
  }
}

CNamedFileMutexLock::~CNamedFileMutexLock() {
  if (descriptor_ >= 0) close(descriptor_);
}
