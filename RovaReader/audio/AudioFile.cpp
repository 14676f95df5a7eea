/*
 * Reads a regular file through a descriptor and a position kept beside it. Open must succeed
 * before Read, Seek or Size can; Close returns the object to its unopened state and may be
 * repeated.
 */
#include "RovaReader/audio/AudioFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/text/Utf.h"
#include "platform/win/ErrnoResult.h"

HRESULT AudioFile::Open(const std::wstring& path) {
  // An earlier file is given up first, so a failed Open leaves the object closed.
  Close();
  const std::string name = platform::WideToFileName(path);
  // Without O_NONBLOCK a FIFO would wait here for a writer.
  const int descriptor = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return platform::HResultFromErrno(errno);
  struct stat status {};
  // The check is made on the open descriptor, so it concerns the very file that will be read.
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    return E_FAIL;
  }
  descriptor_ = descriptor;
  position_ = 0;
  return S_OK;
}

void AudioFile::Close() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  position_ = 0;
}

bool AudioFile::Read(void* buffer, size_t size, size_t* read) {
  *read = 0;
  if (descriptor_ < 0) {
    errno = EBADF;
    return false;
  }
  auto* bytes = static_cast<char*>(buffer);
  while (*read < size) {
    // pread takes the offset from position_, so Seek needs no system call. A short read is
    // continued until size is reached or the file ends.
    const ssize_t got = ::pread(descriptor_, bytes + *read, size - *read, static_cast<off_t>(position_));
    if (got < 0) {
      if (errno == EINTR) continue;
      // Bytes read before the failure stay counted in read and in position_.
      return false;
    }
    if (got == 0) break;
    *read += static_cast<size_t>(got);
    position_ += got;
  }
  return true;
}

bool AudioFile::Seek(INT64 offset) {
  if (descriptor_ < 0 || offset < 0) {
    errno = descriptor_ < 0 ? EBADF : EINVAL;
    return false;
  }
  position_ = offset;
  return true;
}

bool AudioFile::Size(INT64* size) const {
  struct stat status {};
  if (descriptor_ < 0 || ::fstat(descriptor_, &status) != 0) {
    if (descriptor_ < 0) errno = EBADF;
    return false;
  }
  *size = static_cast<INT64>(status.st_size);
  return true;
}
