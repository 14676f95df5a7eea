/*
 * Reads a regular file into one byte vector and compares still paths by name. LoadWholeFile takes
 * the size from the open descriptor, reads until that many bytes have arrived, and hands the
 * buffer over only when it is complete.
 */
#include "RovaReader/stills/StillFileLoad.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cwctype>
#include <limits>

#include "platform/text/Utf.h"

namespace {

// Owns the descriptor so that each return in LoadWholeFile closes it; copying is deleted because
// two owners would close it twice.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }

 private:
  const int fd_;
};

}  // namespace

HRESULT LoadWholeFile(const std::wstring& path, const CRovaLog& log, std::vector<BYTE>& out) {
  const FileDescriptor file(::open(platform::WideToFileName(path).c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Get() < 0) {
    log.Error(L"file open failed. err : %d", errno);
    return E_FAIL;
  }
  struct stat status {};
  if (::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    log.Error(L"GetFileSizeEx() failed. err : %d", errno);
    return E_FAIL;
  }
  log.Info(L"file size : %I64d", static_cast<INT64>(status.st_size));
  // Held in one buffer whose size a 32-bit count can name.
  if (status.st_size <= 0 || status.st_size > std::numeric_limits<INT>::max()) {
    log.Error(L"file read failed. err : %d, readsize : %d", 0, 0);
    return E_FAIL;
  }
  std::vector<BYTE> bytes(static_cast<std::size_t>(status.st_size));
  std::size_t done = 0;
  // read may return fewer bytes than asked for, so the loop carries on from done.
  while (done < bytes.size()) {
    const ssize_t got = ::read(file.Get(), bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    // Zero means the file ended before the size fstat gave, which fails the load.
    if (got <= 0) {
      log.Error(L"file read failed. err : %d, readsize : %d", got < 0 ? errno : 0, static_cast<INT>(done));
      return E_FAIL;
    }
    done += static_cast<std::size_t>(got);
  }
  // The caller's vector is untouched on failure.
  out = std::move(bytes);
  return S_OK;
}

bool SameStillPath(const std::wstring& a, const std::wstring& b) {
  // Only the spelling is compared, character by character: "A.PNG" matches "a.png".
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
  return true;
}
