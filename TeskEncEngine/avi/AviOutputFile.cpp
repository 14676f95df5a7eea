#include "TeskEncEngine/avi/AviOutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "TeskEncodeResult.h"
#include "platform/text/Path.h"
#include "platform/win/ErrnoResult.h"

namespace {

constexpr std::size_t kBufferBytes = std::size_t{1} << 20;
// Pieces this large go to the file as they are: copying them costs more
// than the system call saved.
constexpr std::size_t kDirectBytes = kBufferBytes / 8;

HRESULT WriteFailure(int error) { return platform::WriteFailureFromErrno(error, TESK_E_DISK_FULL, TESK_E_WRITE_FILE); }

}  // namespace

AviOutputFile::~AviOutputFile() { (void)Close(); }

HRESULT AviOutputFile::Create(const wchar_t* path) {
  (void)Close();  // an earlier file still open is finished without an answer
  const std::filesystem::path name = platform::PathFromWide(path);
  fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) return TESK_E_CREATE_FILE;
  end_ = 0;
  buffer_.clear();
  buffer_.reserve(kBufferBytes);
  return S_OK;
}

HRESULT AviOutputFile::Append(const void* data, std::size_t bytes) {
  if (fd_ < 0) return E_FAIL;
  const auto* from = static_cast<const std::uint8_t*>(data);
  // The buffer also goes out before a direct write: its bytes must end at end_, which the direct
  // piece is about to move.
  if (buffer_.size() + bytes > kBufferBytes || bytes >= kDirectBytes) {
    if (const HRESULT drained = Drain(); FAILED(drained)) return drained;
  }
  if (bytes >= kDirectBytes) {
    if (const HRESULT written = WriteAll(end_, from, bytes); FAILED(written)) return written;
  } else {
    buffer_.insert(buffer_.end(), from, from + bytes);
  }
  end_ += bytes;
  return S_OK;
}

HRESULT AviOutputFile::WriteAt(std::uint64_t offset, const void* data, std::size_t bytes) {
  if (fd_ < 0) return E_FAIL;
  // A patch covers only bytes already appended and leaves end_ alone.
  if (offset + bytes > end_) return TESK_E_WRITE_FILE;
  // The patch may hit bytes still buffered; drained later, they would overwrite it.
  if (const HRESULT drained = Drain(); FAILED(drained)) return drained;
  return WriteAll(offset, static_cast<const std::uint8_t*>(data), bytes);
}

HRESULT AviOutputFile::Close() {
  if (fd_ < 0) return S_OK;
  // The descriptor is closed even after a failed drain, whose failure then wins over one from
  // close.
  HRESULT result = Drain();
  if (::close(fd_) != 0 && SUCCEEDED(result)) result = WriteFailure(errno);
  fd_ = -1;
  buffer_.clear();
  buffer_.shrink_to_fit();
  return result;
}

HRESULT AviOutputFile::Drain() {
  if (buffer_.empty()) return S_OK;
  // With end_ at 5,000 and 300 bytes buffered the write starts at 4,700, so Append raises end_
  // only after draining.
  const HRESULT result = WriteAll(end_ - buffer_.size(), buffer_.data(), buffer_.size());
  // Bytes that did not reach the file are not offered again: the caller
  // keeps the failure and the file ends where the system stopped it.
  buffer_.clear();
  return result;
}

HRESULT AviOutputFile::WriteAll(std::uint64_t offset, const std::uint8_t* data, std::size_t bytes) {
  while (bytes > 0) {
    // pwrite may take fewer bytes than asked, so the loop goes on from where it stopped.
    const ssize_t written = ::pwrite(fd_, data, bytes, static_cast<off_t>(offset));
    if (written < 0) {
      if (errno == EINTR) continue;
      return WriteFailure(errno);
    }
    // Without this a write that makes no progress would loop for ever.
    if (written == 0) return TESK_E_WRITE_FILE;
    data += written;
    bytes -= static_cast<std::size_t>(written);
    offset += static_cast<std::uint64_t>(written);
  }
  return S_OK;
}
