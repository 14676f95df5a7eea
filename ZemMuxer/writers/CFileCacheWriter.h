#pragma once
// A file writer with a 2 MiB write cache, so that the many small writes of
// the box writers and the sample writes reach the disk in large blocks;
// writes larger than the cache go straight to the file. The position counts
// the cached bytes. Every operation is serialised by the writer's lock, so
// a position query from one thread is consistent with the writes of another.

#include <cstdint>
#include <memory>
#include <mutex>

#include "ZemMuxer/utilities/FileWriter.h"

namespace UMC {

class CFileCacheWriter : public FileWriter {
 public:
  static constexpr std::size_t kCacheSize = 0x200000;

  CFileCacheWriter() = default;
  // Writes out what is cached; a failure there is lost, so callers Close.
  ~CFileCacheWriter() override;

  // UMC_ERR_NULL_PTR for parameters that are not FileWriterParams,
  // UMC_ERR_ALLOC without memory for the cache, UMC_ERR_FAILED when the
  // file cannot be made (LastWriteError tells why).
  Status Init(DataWriterParams* params) override;
  // Writes into a file already open instead of one made by Init.
  Status Attach(std::unique_ptr<File> file);
  // UMC_ERR_FAILED when the cached bytes could not all be written.
  Status Close() override;
  // UMC_ERR_NOT_INITIALIZED without a file; UMC_ERR_FAILED when fewer bytes
  // than asked were taken (size tells how many).
  Status PutData(const void* data, std::int64_t& size) override;
  Status SetPosition(std::uint32_t low, const std::uint32_t* high, SeekOrigin origin) override;
  Status GetPosition(std::uint32_t* low, std::uint32_t* high) override;

 private:
  // Under the lock: bytes stored by the system, retried after failures.
  std::size_t WriteThrough(const std::uint8_t* bytes, std::size_t size);
  // Under the lock: writes out the cache; what could not be written stays.
  Status WriteOutCache();

  std::mutex lock_;
  std::unique_ptr<std::uint8_t[]> cache_;
  std::size_t cached_ = 0;
};

}  // namespace UMC
