/*
 * Wraps a POSIX descriptor that the object owns from a successful Open until Close, the next Open
 * or destruction. Reads and writes carry their own offset through pread and pwrite, and loop until
 * the request is met, the file ends or an error occurs. On a closed file these calls report
 * failure.
 */
#include "JovFilePlayer/timeline/waveform/WaveformFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/text/Path.h"

WaveformFile::~WaveformFile() { Close(); }

int WaveformFile::Open(const std::wstring& path, Mode mode) {
  // Releases a file opened earlier, so an object can be reused without leaking its descriptor.
  Close();
  int flags = O_CLOEXEC;
  switch (mode) {
    case Mode::Read:
      flags |= O_RDONLY;
      break;
    case Mode::ReadWrite:
      flags |= O_RDWR;
      break;
    case Mode::CreateTruncate:
      flags |= O_RDWR | O_CREAT | O_TRUNC;
      break;
  }
  fd_ = open(platform::PathFromWide(path).c_str(), flags, 0600);
  if (fd_ < 0) return errno;
  struct stat info {};
  // Opening a directory for reading succeeds, so the type is checked afterwards and anything but a
  // regular file is turned away.
  if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    Close();
    return EINVAL;
  }
  // The mode given to open applies only to a file it creates; one that already existed keeps its
  // old permissions until this call.
  if (mode == Mode::CreateTruncate) fchmod(fd_, 0600);
  return 0;
}

void WaveformFile::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool WaveformFile::Size(std::uint64_t& size) const {
  struct stat info {};
  if (fd_ < 0 || fstat(fd_, &info) != 0) return false;
  size = static_cast<std::uint64_t>(info.st_size);
  return true;
}

long long WaveformFile::ReadSome(std::uint64_t offset, void* data, std::size_t length) const {
  if (fd_ < 0) return -1;
  std::size_t done = 0;
  auto* bytes = static_cast<char*>(data);
  while (done < length) {
    const ssize_t got = pread(fd_, bytes + done, length - done, static_cast<off_t>(offset + done));
    // A signal may interrupt the call before any data moves; the same range is then tried again.
    if (got < 0 && errno == EINTR) continue;
    // An error after some bytes were read still gives -1, not the partial count.
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<long long>(done);
}

bool WaveformFile::ReadAt(std::uint64_t offset, void* data, std::size_t length) const {
  // Both a short count and -1 differ from length, so either gives false.
  return ReadSome(offset, data, length) == static_cast<long long>(length);
}

bool WaveformFile::WriteAt(std::uint64_t offset, const void* data, std::size_t length) const {
  if (fd_ < 0) return false;
  std::size_t done = 0;
  const auto* bytes = static_cast<const char*>(data);
  while (done < length) {
    const ssize_t put = pwrite(fd_, bytes + done, length - done, static_cast<off_t>(offset + done));
    if (put < 0 && errno == EINTR) continue;
    // On failure, earlier parts of the data may already be in the file.
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

bool WaveformFile::Truncate(std::uint64_t size) const {
  return fd_ >= 0 && ftruncate(fd_, static_cast<off_t>(size)) == 0;
}
