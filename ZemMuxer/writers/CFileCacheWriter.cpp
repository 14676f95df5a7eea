/*
 * Collects writes in memory and passes them to the file when the next one would not fit, before a
 * seek and on Close. The file's own position therefore lags behind the logical one by cached_
 * bytes. Data that could not be written stays cached in order, so a later call can go on with it.
 */
#include "ZemMuxer/writers/CFileCacheWriter.h"

#include <cerrno>
#include <cstring>
#include <new>

namespace UMC {

namespace {

// A failed system write is tried again at once, this often in all.
constexpr int kWriteAttempts = 10;

}  // namespace

CFileCacheWriter::~CFileCacheWriter() { CFileCacheWriter::Close(); }

Status CFileCacheWriter::Init(DataWriterParams* params) {
  const auto* fileParams = dynamic_cast<FileWriterParams*>(params);
  if (fileParams == nullptr) return UMC_ERR_NULL_PTR;
  std::lock_guard hold(lock_);
  if (!cache_) {
    cache_.reset(new (std::nothrow) std::uint8_t[kCacheSize]);
    if (!cache_) return UMC_ERR_ALLOC;
  }
  cached_ = 0;
  file_ = File::Open(fileParams->fileName, "wb");
  lastWriteError_ = file_ ? 0 : errno;
  return file_ ? UMC_OK : UMC_ERR_FAILED;
}

// Takes ownership in any case: when the cache cannot be allocated, file is closed on return.
Status CFileCacheWriter::Attach(std::unique_ptr<File> file) {
  if (!file) return UMC_ERR_NULL_PTR;
  std::lock_guard hold(lock_);
  if (!cache_) {
    cache_.reset(new (std::nothrow) std::uint8_t[kCacheSize]);
    if (!cache_) return UMC_ERR_ALLOC;
  }
  cached_ = 0;
  file_ = std::move(file);
  lastWriteError_ = 0;
  return UMC_OK;
}

Status CFileCacheWriter::Close() {
  std::lock_guard hold(lock_);
  // Bytes that still cannot be written are dropped with the cache, so this status is what tells of
  // the loss.
  const Status status = file_ ? WriteOutCache() : UMC_OK;
  file_.reset();
  cache_.reset();
  cached_ = 0;
  return status;
}

// Failures are counted over the whole call, and progress in between does not reset the count. A
// retry that completes the write clears lastWriteError_.
std::size_t CFileCacheWriter::WriteThrough(const std::uint8_t* bytes, std::size_t size) {
  std::size_t stored = 0;
  int failures = 0;
  while (stored < size && failures < kWriteAttempts) {
    errno = 0;
    const std::size_t now = file_->Write(bytes + stored, 1, size - stored);
    stored += now;
    if (stored < size) {
      lastWriteError_ = errno;
      ++failures;
    }
  }
  if (stored == size) lastWriteError_ = 0;
  return stored;
}

Status CFileCacheWriter::WriteOutCache() {
  const std::size_t stored = WriteThrough(cache_.get(), cached_);
  if (stored < cached_) std::memmove(cache_.get(), cache_.get() + stored, cached_ - stored);
  cached_ -= stored;
  return cached_ == 0 ? UMC_OK : UMC_ERR_FAILED;
}

Status CFileCacheWriter::PutData(const void* data, std::int64_t& size) {
  const std::int64_t asked = size;
  size = 0;
  std::lock_guard hold(lock_);
  if (!file_) return UMC_ERR_NOT_INITIALIZED;
  if (data == nullptr || asked <= 0) return UMC_OK;
  const auto length = static_cast<std::uint64_t>(asked);
  // With 1.5 MiB cached, 1 MiB more writes out the cache first; if that fails, none of the new
  // data is taken and size stays 0.
  if (cached_ > 0 && cached_ + length > kCacheSize && WriteOutCache() != UMC_OK) return UMC_ERR_FAILED;
  if (cached_ + length <= kCacheSize) {
    std::memcpy(cache_.get() + cached_, data, length);
    cached_ += length;
    size = asked;
    return UMC_OK;
  }
  // Reached only with an empty cache, so the bytes land in the file in call order.
  size = static_cast<std::int64_t>(WriteThrough(static_cast<const std::uint8_t*>(data), length));
  return size == asked ? UMC_OK : UMC_ERR_FAILED;
}

Status CFileCacheWriter::SetPosition(std::uint32_t low, const std::uint32_t* high, SeekOrigin origin) {
  std::lock_guard hold(lock_);
  if (!file_) return UMC_ERR_NOT_INITIALIZED;
  // Cached bytes belong at the old position and must reach the file before it moves.
  if (WriteOutCache() != UMC_OK) return UMC_ERR_FAILED;
  // The base method takes no lock, so holding lock_ here does not deadlock.
  return FileWriter::SetPosition(low, high, origin);
}

Status CFileCacheWriter::GetPosition(std::uint32_t* low, std::uint32_t* high) {
  std::lock_guard hold(lock_);
  if (!file_) return UMC_ERR_NOT_INITIALIZED;
  if (low == nullptr) return UMC_ERR_NULL_PTR;
  // A file at 4096 with 100 bytes cached reports 4196.
  const std::uint64_t position = file_->Tell() + cached_;
  *low = static_cast<std::uint32_t>(position);
  if (high != nullptr) *high = static_cast<std::uint32_t>(position >> 32);
  return UMC_OK;
}

}  // namespace UMC
