/*
 * Exercises an allocator that hands out ids instead of addresses. Alloc yields an id, Lock turns
 * it into an address, and each Lock is paired with an Unlock. The tests fix how Free and
 * ForcedFree treat a locked block, when memory is used again, and which sizes, alignments and ids
 * are refused.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "ZemMuxer/framework/DefaultMemoryAllocator.h"

namespace {

using UMC::DefaultMemoryAllocator;
using UMC::MemID;

// Neither 48 nor 0 is a power of two. In the last case adding the alignment to the size would wrap
// round to 53 in 64 bits, so the request must fail and not yield a tiny block.
TEST(DefaultMemoryAllocator, AllocatesAtPowerOfTwoAlignmentsOnly) {
  struct Case {
    std::uint64_t size;
    std::uint64_t alignment;
    UMC::Status expected;
  };
  const Case cases[] = {
      {1000, 64, UMC::UMC_OK},
      {1000, 1, UMC::UMC_OK},
      {1000, 4096, UMC::UMC_OK},
      {1000, 48, UMC::UMC_ERR_INVALID_PARAMS},
      {1000, 0, UMC::UMC_ERR_INVALID_PARAMS},
      {0, 64, UMC::UMC_ERR_INVALID_PARAMS},
      {UINT64_MAX - 10, 64, UMC::UMC_ERR_ALLOC},
  };
  DefaultMemoryAllocator allocator;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " at " << c.alignment);
    MemID id = UMC::kNoMemID;
    ASSERT_EQ(allocator.Alloc(&id, c.size, c.alignment), c.expected);
    // A refused request has no block to lock.
    if (c.expected != UMC::UMC_OK) continue;
    auto* block = static_cast<std::uint8_t*>(allocator.Lock(id));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % c.alignment, 0u);
    std::memset(block, 0xA5, c.size);  // the whole size is ours (the sanitizer checks)
    EXPECT_EQ(allocator.Unlock(id), UMC::UMC_OK);
  }
  EXPECT_EQ(allocator.Alloc(nullptr, 10, 8), UMC::UMC_ERR_NULL_PTR);
}

TEST(DefaultMemoryAllocator, FreeingALockedBlockWaitsForItsLastUnlock) {
  DefaultMemoryAllocator allocator;
  MemID id = UMC::kNoMemID;
  ASSERT_EQ(allocator.Alloc(&id, 256, 16), UMC::UMC_OK);
  void* const first = allocator.Lock(id);
  // Locks are counted: both give the same address, and each needs its own Unlock.
  ASSERT_EQ(allocator.Lock(id), first);  // two locks

  ASSERT_EQ(allocator.Free(id), UMC::UMC_OK);
  EXPECT_EQ(allocator.Lock(id), nullptr);  // marked free: no new lock
  EXPECT_EQ(allocator.Unlock(id), UMC::UMC_OK);
  EXPECT_EQ(allocator.Unlock(id), UMC::UMC_OK);  // the last one frees it
  EXPECT_EQ(allocator.Unlock(id), UMC::UMC_ERR_FAILED);
  EXPECT_EQ(allocator.Free(id), UMC::UMC_ERR_FAILED);

  // The free entry keeps its memory for the next block that fits.
  MemID next = UMC::kNoMemID;
  // 200 bytes fit the freed 256, so the address returns under a new id while the old id stays
  // dead.
  ASSERT_EQ(allocator.Alloc(&next, 200, 16), UMC::UMC_OK);
  EXPECT_NE(next, id);
  EXPECT_EQ(allocator.Lock(next), first);
  EXPECT_EQ(allocator.Unlock(next), UMC::UMC_OK);
}

// Unlike Free, this does not wait for the unlock: the locked address and the id are both finished
// once it returns.
TEST(DefaultMemoryAllocator, ForcedFreeReleasesALockedBlockAtOnce) {
  DefaultMemoryAllocator allocator;
  MemID id = UMC::kNoMemID;
  ASSERT_EQ(allocator.Alloc(&id, 64, 8), UMC::UMC_OK);
  ASSERT_NE(allocator.Lock(id), nullptr);
  ASSERT_EQ(allocator.ForcedFree(id), UMC::UMC_OK);
  EXPECT_EQ(allocator.Lock(id), nullptr);
  EXPECT_EQ(allocator.Unlock(id), UMC::UMC_ERR_FAILED);
  EXPECT_EQ(allocator.ForcedFree(id), UMC::UMC_ERR_FAILED);
}

TEST(DefaultMemoryAllocator, RefusesUnknownIds) {
  DefaultMemoryAllocator allocator;
  EXPECT_EQ(allocator.Lock(UMC::kNoMemID), nullptr);
  EXPECT_EQ(allocator.Lock(42), nullptr);
  EXPECT_EQ(allocator.Unlock(UMC::kNoMemID), UMC::UMC_ERR_FAILED);
  EXPECT_EQ(allocator.Free(42), UMC::UMC_ERR_FAILED);
  EXPECT_EQ(allocator.ForcedFree(UMC::kNoMemID), UMC::UMC_ERR_FAILED);

  MemID id = UMC::kNoMemID;
  ASSERT_EQ(allocator.Alloc(&id, 64, 8), UMC::UMC_OK);
  // A live id without a lock is refused too, so the lock count cannot fall below zero.
  EXPECT_EQ(allocator.Unlock(id), UMC::UMC_ERR_FAILED);  // never locked
}

// All blocks stay locked together, each filled with its own index. Block 5 has 105 bytes of value
// 5, and its last one, at offset 104, must still be 5 after the later blocks are written.
TEST(DefaultMemoryAllocator, GrowsItsTableAndKeepsEveryBlockApart) {
  DefaultMemoryAllocator allocator;
  std::vector<MemID> ids(40);
  std::set<std::uintptr_t> addresses;
  for (std::size_t index = 0; index < ids.size(); ++index) {
    ASSERT_EQ(allocator.Alloc(&ids[index], 100 + index, 32), UMC::UMC_OK);
    auto* block = static_cast<std::uint8_t*>(allocator.Lock(ids[index]));
    ASSERT_NE(block, nullptr);
    std::memset(block, static_cast<int>(index), 100 + index);
    addresses.insert(reinterpret_cast<std::uintptr_t>(block));
  }
  EXPECT_EQ(addresses.size(), ids.size());
  for (std::size_t index = 0; index < ids.size(); ++index) {
    const auto* block = static_cast<const std::uint8_t*>(allocator.Lock(ids[index]));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[99 + index], static_cast<std::uint8_t>(index));
  }
  // Init gives everything back; old ids name nothing.
  ASSERT_EQ(allocator.Init(), UMC::UMC_OK);
  EXPECT_EQ(allocator.Lock(ids[0]), nullptr);
}

}  // namespace
