#include "VyraBrowser/DefaultLogConfiguration.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "VyraBrowser/ProductDataFolder.h"
#include "platform/text/Utf.h"
#include "platform/win/ErrnoResult.h"

namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int Get() const { return fd_; }
  // Closes now; false (errno set) when the close reports a failed write.
  bool Close() { return close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_;
};

// The errno of the first failure, or 0.
int ReadWhole(const std::string& path, std::string& bytes) {
  const Descriptor source(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (source.Get() < 0) return errno;
  char block[4096];
  for (;;) {
    const ssize_t n = read(source.Get(), block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    bytes.append(block, static_cast<size_t>(n));
  }
}

// The errno of the first failure, or 0; EEXIST when anything has the name.
int WriteNew(const std::string& path, const std::string& bytes) {
  Descriptor target(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (target.Get() < 0) return errno;
  int error = 0;
  // The user's umask may only take rights away; the file is 0600 either way.
  if (fchmod(target.Get(), 0600) != 0) error = errno;
  for (size_t written = 0; error == 0 && written < bytes.size();) {
    const ssize_t n = write(target.Get(), bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n > 0) written += static_cast<size_t>(n);
  }
  if (!target.Close() && error == 0) error = errno;
  // A partial copy would stop every later start from placing a whole one.
  if (error != 0) unlink(path.c_str());
  return error;
}

}  // namespace

HRESULT PlaceDefaultLogConfiguration(const std::wstring& programFolder, const std::wstring& productFolder) {
  const std::string target = platform::WideToUtf8(AppendPath(productFolder, kLogConfigurationName));
  struct stat existing {};
  if (lstat(target.c_str(), &existing) == 0) return S_FALSE;

  std::string bytes;
  if (const int error = ReadWhole(platform::WideToUtf8(AppendPath(programFolder, kLogConfigurationName)), bytes))
    return platform::HResultFromErrno(error);

  CreatePrivateFolders(platform::WideToUtf8(productFolder));
  const int error = WriteNew(target, bytes);
  if (error == EEXIST) return S_FALSE;
  return error == 0 ? S_OK : platform::HResultFromErrno(error);
}
