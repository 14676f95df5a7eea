#pragma once
// The framework's memory allocator: blocks named by an id, locked to an
// address while in use, freed when the last lock ends. Every call is
// serialised by the allocator's own lock.

#include <cstdint>

#include "ZemMuxer/framework/Mutex.h"
#include "common/media/UmcStatus.h"

namespace UMC {

using MemID = std::uint32_t;
constexpr MemID kNoMemID = 0;

class MemoryAllocator {
 public:
  MemoryAllocator() { mutex_.Init(); }
  MemoryAllocator(const MemoryAllocator&) = delete;
  MemoryAllocator& operator=(const MemoryAllocator&) = delete;
  virtual ~MemoryAllocator() = default;

  // Releases everything; the allocator is empty and usable.
  virtual Status Init() = 0;
  // Releases every block and the table.
  virtual Status Close() = 0;
  // A block of size bytes at a power-of-two alignment; its id in id.
  virtual Status Alloc(MemID* id, std::uint64_t size, std::uint64_t alignment) = 0;
  // The block's aligned address, null for an unknown or freed id.
  virtual void* Lock(MemID id) = 0;
  virtual Status Unlock(MemID id) = 0;
  // The block goes when its last lock ends.
  virtual Status Free(MemID id) = 0;
  // The block goes now, locked or not.
  virtual Status ForcedFree(MemID id) = 0;

 protected:
  Mutex mutex_;
};

}  // namespace UMC
