/*
 * Gathers PCM blocks in memory, writes them behind a reserved header and fills that header in on
 * closing. Two counts run side by side: dataBytes_ is what was accepted and serves the size limit
 * and the size query, while writtenBytes_ is what reached the file and serves the write offset and
 * the header. status_ holds the first failure, and CloseLocked uses it to choose between keeping
 * and discarding the prepared file. Init comes before Open and Open before the first block;
 * ResetForSplit closes and opens again with the audio encoder Open had kept.
 */
#include "TeskEncEngine/wave/CWaveMultiplexer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "TeskEncodeResult.h"
#include "common/log/UrlForLog.h"
#include "platform/com/Boundary.h"
#include "platform/text/Path.h"
#include "platform/win/ErrnoResult.h"

namespace {

// Blocks are gathered up to this size before they go to the file: one
// system call a block costs more than the copy.
constexpr std::size_t kPendingBytes = std::size_t{256} << 10;

HRESULT WriteFailure(int error) { return platform::WriteFailureFromErrno(error, TESK_E_DISK_FULL, TESK_E_WRITE_FILE); }

// 0 or the errno of the first failure.
int WriteAll(int fd, std::uint64_t offset, const BYTE* data, std::size_t bytes) {
  while (bytes > 0) {
    // pwrite takes its own offset, so the header can later go to 0 without a seek. It may also
    // take only part: if 60 of 100 bytes are written, the next round sends 40 at offset + 60.
    const ssize_t written = ::pwrite(fd, data, bytes, static_cast<off_t>(offset));
    // An interrupted call wrote nothing, so the same range is tried again.
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    // No progress without an error would loop for ever, so it is reported as a full disk.
    if (written == 0) return ENOSPC;
    data += written;
    bytes -= static_cast<std::size_t>(written);
    offset += static_cast<std::uint64_t>(written);
  }
  return 0;
}

}  // namespace

HRESULT CWaveMultiplexer::CreateInstance(ITeskMultiplexer** out, ITeskLogger* logger, const wchar_t* path,
                                         INT overwrite, const TeskWaveContainerParam* container) {
  return platform::CreateComObject<CWaveMultiplexer, ITeskMultiplexer>(
      out, [&](CWaveMultiplexer& object) { return object.Init(path, overwrite, container); }, logger);
}

CWaveMultiplexer::CWaveMultiplexer(ITeskLogger* logger, std::uint64_t maxDataBytes)
    : log_(logger), maxDataBytes_(maxDataBytes) {}

// A file its owner let go without closing it was not finished.
CWaveMultiplexer::~CWaveMultiplexer() { Abandon(); }

HRESULT CWaveMultiplexer::Init(const wchar_t* path, INT overwrite, const TeskWaveContainerParam* container) {
  if (const HRESULT started = files_.Start(log_, L"CWaveMultiplexer::Init()", path, overwrite); FAILED(started))
    return started;
  // A null container passes here, but Open then refuses because hasContainer_ stays false.
  if (container) {
    container_ = *container;
    hasContainer_ = true;
  }
  return S_OK;
}

HRESULT CWaveMultiplexer::Open(ITeskVideoEncoder*, ITeskAudioEncoder* audio) noexcept try {
  if (!hasContainer_ || !audio) return TESK_E_INVALID_PARAMETER;
  platform::ComPtr<IRovaAudioInfo> format;
  if (FAILED(audio->GetAudioInfo(format.ReleaseAndGetAddressOf())) || !format) return TESK_E_INVALID_PARAMETER;
  // Both divide the counts into sample frames and seconds.
  if (format->GetBlockAlign() <= 0 || format->GetSamplesPerSec() <= 0) return TESK_E_INVALID_PARAMETER;

  // All checks on the encoder and its format come before this point, so a refused call leaves a
  // file that is already open untouched.
  const std::lock_guard guard(lock_);
  (void)CloseLocked();  // the file is written anew below
  const auto create = [&](const std::wstring& path) -> HRESULT {
    const int fd = ::open(platform::PathFromWide(path.c_str()).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // These zeros hold the header's place, so the data can start at its final offset.
    const BYTE zeros[wave::kHeaderBytes] = {};
    if (fd < 0 || WriteAll(fd, 0, zeros, sizeof zeros) != 0) {
      if (fd >= 0) ::close(fd);
      log_.Error(L"CWaveMultiplexer::Open() file couldn't be created. %s",
                 PathForLog(files_.Prepared().Path().c_str()).c_str());
      return TESK_E_CREATE_FILE;
    }
    fd_ = fd;
    return S_OK;
  };
  if (const HRESULT created = files_.OpenPrepared(log_.Get(), create); FAILED(created)) return created;
  pending_.clear();
  // SetAudioEsBuffer never lets the buffer pass this size, so adding a block does not reallocate.
  pending_.reserve(kPendingBytes);
  writtenBytes_ = 0;
  dataBytes_ = 0;
  sampleFrames_ = 0;
  audio_ = platform::ComPtr<ITeskAudioEncoder>(audio);
  format_ = std::move(format);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// The first failure sticks: after TESK_E_DISK_FULL, a later E_ABORT or S_OK changes nothing. The
// answer is the kept status, not the argument.
HRESULT CWaveMultiplexer::Keep(HRESULT result) {
  if (FAILED(result) && SUCCEEDED(status_)) status_ = result;
  return status_;
}

HRESULT CWaveMultiplexer::SetAudioEsBuffer(INT index, INT64, const BYTE* data, UINT length) noexcept try {
  if (index != 0) return S_FALSE;
  const std::lock_guard guard(lock_);
  if (FAILED(status_)) return status_;
  if (fd_ < 0) {
    log_.Error(L"CWaveMultiplexer::SetAudioEsBuffer() no file open");
    return Keep(TESK_E_WRITE_FILE);
  }
  // dataBytes_ never passes the limit, so the subtraction cannot wrap. With 100 bytes left, a
  // block of 100 fits and one of 101 is refused. status_ is left alone, so ResetForSplit can still
  // close this file and go on.
  if (length > maxDataBytes_ - dataBytes_) {
    log_.Error(L"CWaveMultiplexer::SetAudioEsBuffer() block of %u bytes passes the WAVE size limit", length);
    return TESK_E_WRITE_FILE;
  }
  // Older bytes go out first to keep the order. With 200 KiB pending, a block of 100 KiB sends
  // those 200 and then waits alone in the buffer.
  if (pending_.size() + length > kPendingBytes) {
    if (const HRESULT written = WritePending(); FAILED(written)) return Keep(written);
  }
  // A block this large would not fit beside anything pending, so the buffer is empty by now and a
  // direct write keeps the order.
  if (length >= kPendingBytes) {
    if (const HRESULT written = Write(data, length); FAILED(written)) return Keep(written);
  } else {
    pending_.insert(pending_.end(), data, data + length);
  }
  // Counted only after the block was written or buffered, so a failed one is not included. 1920
  // bytes at a block align of 4 add 480 sample frames.
  dataBytes_ += length;
  sampleFrames_ += length / static_cast<UINT>(format_->GetBlockAlign());
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CWaveMultiplexer::Close() noexcept try {
  const std::lock_guard guard(lock_);
  return CloseLocked();
} catch (...) {
  return platform::ResultOfCurrentException();
}

// The count moves only after the whole piece is written, and it sets the next offset: after 1000
// data bytes the next piece goes to 1044.
HRESULT CWaveMultiplexer::Write(const BYTE* data, std::size_t length) {
  if (const int error = WriteAll(fd_, wave::kHeaderBytes + writtenBytes_, data, length); error != 0) {
    log_.Error(L"WriteFile() failed. err : %d", error);
    return WriteFailure(error);
  }
  writtenBytes_ += length;
  return S_OK;
}

HRESULT CWaveMultiplexer::WritePending() {
  if (pending_.empty()) return S_OK;
  const HRESULT written = Write(pending_.data(), pending_.size());
  // Bytes that did not reach the file are not offered again: the header
  // counts only what did.
  pending_.clear();
  return written;
}

HRESULT CWaveMultiplexer::WriteHeaderAndClose() {
  // Flushed before the header is made, since the header states writtenBytes_. After an earlier
  // failure the pending bytes are not tried.
  const HRESULT pending = SUCCEEDED(status_) ? WritePending() : S_OK;
  pending_.clear();
  // Written bytes never exceed accepted ones, which the default limit keeps within 32 bits.
  const auto header = wave::MakeHeader(*format_, static_cast<std::uint32_t>(writtenBytes_));
  int error = WriteAll(fd_, 0, header.data(), header.size());
  // A write that failed part way may have left bytes the header does not count.
  if (error == 0 && ::ftruncate(fd_, static_cast<off_t>(wave::kHeaderBytes + writtenBytes_)) != 0) error = errno;
  if (::close(fd_) != 0 && error == 0) error = errno;
  // The descriptor is given up even if close reported an error, so it is not closed twice.
  fd_ = -1;
  if (FAILED(pending)) return pending;
  if (error == 0) return S_OK;
  log_.Error(L"CWaveMultiplexer::Close() header write failed. err : %d", error);
  return WriteFailure(error);
}

HRESULT CWaveMultiplexer::Abandon() noexcept try {
  const std::lock_guard guard(lock_);
  if (fd_ < 0) return S_OK;
  // A failed status makes CloseLocked discard the file; an earlier failure keeps its place. After
  // a normal Close this is not reached, so the destructor leaves a finished file alone.
  Keep(E_ABORT);
  (void)CloseLocked();  // an abandoned file is removed however its close went
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CWaveMultiplexer::CloseLocked() {
  if (fd_ < 0) return status_;
  Keep(WriteHeaderAndClose());
  // Until the next Open the size query now answers the 44 header bytes alone and the duration 0.
  dataBytes_ = 0;
  sampleFrames_ = 0;
  // Only a finished file takes its name.
  if (FAILED(status_)) {
    files_.Prepared().Discard(log_.Get());
    return status_;
  }
  return files_.Prepared().Keep(log_.Get());
}

HRESULT CWaveMultiplexer::ResetForSplit() noexcept try {
  {
    // The lock ends with this block, because Open takes the same non-recursive mutex.
    const std::lock_guard guard(lock_);
    if (const HRESULT closed = CloseLocked(); FAILED(closed)) return closed;
  }
  if (const HRESULT prepared = files_.PrepareNext(log_.Get()); FAILED(prepared)) return prepared;
  return Open(nullptr, audio_.Get());
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CWaveMultiplexer::GetMuxErrorStatus() noexcept try {
  const std::lock_guard guard(lock_);
  return status_;
} catch (...) {
  return platform::ResultOfCurrentException();
}

INT64 CWaveMultiplexer::GetCurrentOutputFileSize() noexcept try {
  const std::lock_guard guard(lock_);
  return static_cast<INT64>(wave::kHeaderBytes + dataBytes_);
} catch (...) {
  return 0;
}

UINT CWaveMultiplexer::GetCurrentOutputDurationSec() noexcept try {
  const std::lock_guard guard(lock_);
  if (!format_) return 0;
  // Rounds down: 71999 sample frames at 48000 a second answer 1.
  const std::uint64_t seconds = sampleFrames_ / static_cast<std::uint64_t>(format_->GetSamplesPerSec());
  return static_cast<UINT>(std::min<std::uint64_t>(seconds, std::numeric_limits<UINT>::max()));
} catch (...) {
  return 0;
}

HRESULT CWaveMultiplexer::GetCurrentOutputFilePath(const wchar_t** path) noexcept {
  return files_.CurrentPathUnder(lock_, path);
}

INT64 CWaveMultiplexer::GetResultOutputFileCount() noexcept { return files_.WrittenCountUnder(lock_); }

HRESULT CWaveMultiplexer::GetResultOutputFilePath(INT index, const wchar_t** path) noexcept {
  return files_.WrittenPathUnder(lock_, index, path);
}
