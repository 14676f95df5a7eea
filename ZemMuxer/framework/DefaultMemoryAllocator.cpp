/*
 * Hands out memory by id from a table of blocks guarded by one mutex. Alloc takes an entry from
 * EntryFor and gets new memory only if the entry's own does not fit; Lock turns the id into an
 * aligned address and counts its users. Free on a locked block only marks it, and the last Unlock
 * then frees the entry. The private helpers take no lock and rely on their callers for it.
 */
#include "ZemMuxer/framework/DefaultMemoryAllocator.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "platform/ipp/Ipps.h"

namespace UMC {

namespace {

constexpr std::size_t kFirstTableSize = 8;

// The mask works only for powers of two, which Alloc insists on: 0x1003 aligned to 16 becomes
// 0x1010.
std::uintptr_t AlignUp(std::uintptr_t address, std::uint64_t alignment) {
  return (address + (alignment - 1)) & ~static_cast<std::uintptr_t>(alignment - 1);
}

}  // namespace

DefaultMemoryAllocator::~DefaultMemoryAllocator() { ReleaseAll(); }

Status DefaultMemoryAllocator::Init() {
  ScopedMutexLock hold(mutex_);
  ReleaseAll();
  return UMC_OK;
}

Status DefaultMemoryAllocator::Close() {
  ScopedMutexLock hold(mutex_);
  ReleaseAll();
  return UMC_OK;
}

// This ends blocks that are still locked too, so pointers from Lock must no longer be used.
// lastId_ keeps counting, so an old id does not match a new block unless the counter wraps.
void DefaultMemoryAllocator::ReleaseAll() {
  for (Block& block : blocks_) ippsFree(block.memory);
  blocks_.clear();
  blocks_.shrink_to_fit();
  capacity_ = 0;
}

// Alignment eats into the block: 100 bytes at 0x1008 aligned to 16 lose 8 and hold at most 92.
// Comparing by subtraction avoids an overflowing sum.
bool DefaultMemoryAllocator::Holds(const Block& block, std::uint64_t size, std::uint64_t alignment) {
  if (block.memory == nullptr) return false;
  const auto first = reinterpret_cast<std::uintptr_t>(block.memory);
  const std::uintptr_t aligned = AlignUp(first, alignment);
  return aligned >= first && aligned - first <= block.size && size <= block.size - (aligned - first);
}

void DefaultMemoryAllocator::MakeFree(Block& block) {
  block.id = kNoMemID;
  block.locks = 0;
  block.freeRequested = false;
}

DefaultMemoryAllocator::Block* DefaultMemoryAllocator::Find(MemID id) {
  if (id == kNoMemID) return nullptr;
  const auto found = std::find_if(blocks_.begin(), blocks_.end(), [id](const Block& block) { return block.id == id; });
  return found != blocks_.end() ? &*found : nullptr;
}

// Tries the cheapest choice first: a free block that fits, an entry without memory, an unused
// slot, then a free block that is too small and gives up its memory. Only when all entries are in
// use does the table grow, to 8, 16, 32 and so on. Growth can move the entries, so a Block pointer
// must not be kept beyond the mutex hold.
DefaultMemoryAllocator::Block* DefaultMemoryAllocator::EntryFor(std::uint64_t size, std::uint64_t alignment) {
  const auto isFree = [](const Block& block) { return block.id == kNoMemID; };
  for (Block& block : blocks_) {
    if (isFree(block) && Holds(block, size, alignment)) return &block;
  }
  for (Block& block : blocks_) {
    if (isFree(block) && block.memory == nullptr) return &block;
  }
  if (blocks_.size() < capacity_) return &blocks_.emplace_back();
  const auto tooSmall = std::find_if(blocks_.begin(), blocks_.end(), isFree);
  if (tooSmall != blocks_.end()) {
    ippsFree(tooSmall->memory);
    tooSmall->memory = nullptr;
    tooSmall->size = 0;
    return &*tooSmall;
  }
  capacity_ = std::max(kFirstTableSize, capacity_ * 2);
  blocks_.reserve(capacity_);
  return &blocks_.emplace_back();
}

Status DefaultMemoryAllocator::Alloc(MemID* id, std::uint64_t size, std::uint64_t alignment) {
  ScopedMutexLock hold(mutex_);
  if (id == nullptr) return UMC_ERR_NULL_PTR;
  if (size == 0 || alignment == 0 || (alignment & (alignment - 1)) != 0) return UMC_ERR_INVALID_PARAMS;
  // Keeps size + alignment below from overflowing.
  if (size > static_cast<std::uint64_t>(INT64_MAX) - alignment) return UMC_ERR_ALLOC;

  Block* block = nullptr;
  try {
    block = EntryFor(size, alignment);
  } catch (const std::bad_alloc&) {
    return UMC_ERR_ALLOC;
  }
  if (!Holds(*block, size, alignment)) {
    ippsFree(block->memory);
    // Aligning skips at most alignment - 1 bytes, so the extra room is enough wherever the block
    // starts: 100 bytes aligned to 16 ask for 116.
    block->memory = ippsMalloc_8u_L(static_cast<IppSizeL>(size + alignment));
    block->size = block->memory != nullptr ? size + alignment : 0;
    if (block->memory == nullptr) return UMC_ERR_ALLOC;
  }
  // kNoMemID marks free entries, so the counter skips it on wrapping.
  if (++lastId_ == kNoMemID) ++lastId_;
  block->id = lastId_;
  block->alignment = alignment;
  block->locks = 0;
  block->freeRequested = false;
  *id = block->id;
  return UMC_OK;
}

void* DefaultMemoryAllocator::Lock(MemID id) {
  ScopedMutexLock hold(mutex_);
  Block* block = Find(id);
  // Once Free has been requested, existing locks run out but no new ones are granted.
  if (block == nullptr || block->freeRequested) return nullptr;
  ++block->locks;
  return reinterpret_cast<void*>(AlignUp(reinterpret_cast<std::uintptr_t>(block->memory), block->alignment));
}

Status DefaultMemoryAllocator::Unlock(MemID id) {
  ScopedMutexLock hold(mutex_);
  Block* block = Find(id);
  if (block == nullptr || block->locks == 0) return UMC_ERR_FAILED;
  if (--block->locks == 0 && block->freeRequested) MakeFree(*block);
  return UMC_OK;
}

Status DefaultMemoryAllocator::Free(MemID id) {
  ScopedMutexLock hold(mutex_);
  Block* block = Find(id);
  if (block == nullptr) return UMC_ERR_FAILED;
  block->freeRequested = true;
  if (block->locks == 0) MakeFree(*block);
  return UMC_OK;
}

// Ignores the lock count: pointers still held must not be used afterwards, as the next Alloc may
// hand out the same memory.
Status DefaultMemoryAllocator::ForcedFree(MemID id) {
  ScopedMutexLock hold(mutex_);
  Block* block = Find(id);
  if (block == nullptr || block->memory == nullptr) return UMC_ERR_FAILED;
  MakeFree(*block);
  return UMC_OK;
}

}  // namespace UMC
