/*
 * Copies a file by way of a temporary one, so that the copy's final name never shows a
 * half-written file. Under the named lock the source is opened and checked, its bytes are written
 * and flushed, and a rename puts the result in place. Each step runs only while no error has
 * occurred, and the first errno is the one returned.
 */
#include "JovFilePlayer/services/maskpreset/KeptFileCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "common/files/CNamedFileMutexLock.h"
#include "platform/text/Utf.h"

namespace {

// Owns one file descriptor and closes it on every way out of the scope. Copying is ruled out
// because two owners would close the same number twice.
class Descriptor {
 public:
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  ~Descriptor() {
    if (descriptor_ >= 0) close(descriptor_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int Get() const { return descriptor_; }
  // The result of close(2); the descriptor is gone either way.
  bool Close() { return close(std::exchange(descriptor_, -1)) == 0; }

 private:
  int descriptor_;
};

// A write may take only part of the data: if 4096 of 65536 bytes go out, the next call starts at
// byte 4096. An interrupted call is repeated.
int WriteAll(int descriptor, const char* bytes, ssize_t size) {
  for (ssize_t written = 0; written < size;) {
    const ssize_t n = write(descriptor, bytes + written, static_cast<size_t>(size - written));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    written += n;
  }
  return 0;
}

int CopyContents(int from, int to) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    if (const int error = WriteAll(to, buffer, n); error != 0) return error;
  }
}

int CopyLocked(const std::string& path, const std::string& copyPath) {
  // Without blocking, so that a FIFO in the file's place cannot stall the caller.
  Descriptor source(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (source.Get() < 0) return errno;
  struct stat status {};
  // Asks the open descriptor rather than the path, so the file checked is the file read.
  if (fstat(source.Get(), &status) != 0) return errno;
  if (!S_ISREG(status.st_mode)) return EINVAL;

  const std::string temporary = copyPath + ".tmp";
  Descriptor target(open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (target.Get() < 0) return errno;
  // The mode given to open applies only to a newly created file; a leftover temporary would keep
  // its old one.
  int error = fchmod(target.Get(), 0600) == 0 ? 0 : errno;
  if (error == 0) error = CopyContents(source.Get(), target.Get());
  // Flushed before the rename, so that the final name does not get ahead of the data on disk.
  if (error == 0 && fsync(target.Get()) != 0) error = errno;
  // Closing can report a late write error, which must also stop the rename.
  if (!target.Close() && error == 0) error = errno;
  if (error == 0 && std::rename(temporary.c_str(), copyPath.c_str()) != 0) error = errno;
  if (error != 0) unlink(temporary.c_str());
  return error;
}

}  // namespace

int KeepCopyOfFile(const std::wstring& path, const std::wstring& copyPath) {
  try {
    const CNamedFileMutexLock lock(path);
    return CopyLocked(platform::WideToUtf8(path), platform::WideToUtf8(copyPath));
  } catch (const std::runtime_error&) {
    // Other exceptions, such as std::bad_alloc, pass through to the caller.
    return EAGAIN;
  }
}
