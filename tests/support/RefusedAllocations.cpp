#include "RefusedAllocations.h"

#include <cstdlib>
#include <limits>
#include <new>

namespace {

// Per thread, so that nothing the test does not call is refused.
thread_local bool counting = false;
thread_local bool refusingOne = false;
thread_local long allowance = 0;
thread_local std::size_t largestAllowed = std::numeric_limits<std::size_t>::max();
// 0 refuses no size.
thread_local std::size_t refusedSize = 0;
thread_local long refusedSizeAllowance = 0;

bool RefusedByCount() noexcept {
  if (!counting) return false;
  if (allowance > 0) {
    --allowance;
    return false;
  }
  if (refusingOne) counting = false;
  return true;
}

bool RefusedBySize(std::size_t size) noexcept {
  if (refusedSize == 0 || size != refusedSize) return false;
  if (refusedSizeAllowance > 0) {
    --refusedSizeAllowance;
    return false;
  }
  return true;
}

void* AllocateOrNull(std::size_t size) noexcept {
  if (size > largestAllowed || RefusedBySize(size)) return nullptr;
  if (RefusedByCount()) return nullptr;
  return std::malloc(size ? size : 1);
}

void* Allocate(std::size_t size) {
  if (void* block = AllocateOrNull(size)) return block;
  throw std::bad_alloc();
}

}  // namespace

RefuseAllocations::RefuseAllocations(long allowed) {
  counting = true;
  allowance = allowed;
}

RefuseAllocations::~RefuseAllocations() { counting = false; }

RefuseOneAllocation::RefuseOneAllocation(long allowed) {
  counting = true;
  refusingOne = true;
  allowance = allowed;
}

RefuseOneAllocation::~RefuseOneAllocation() {
  counting = false;
  refusingOne = false;
}

bool RefuseOneAllocation::Refused() const { return !counting; }

AllocationLimit::AllocationLimit(std::size_t bytes) : previous_(largestAllowed) { largestAllowed = bytes; }

AllocationLimit::~AllocationLimit() { largestAllowed = previous_; }

RefusedAllocationSize::RefusedAllocationSize(std::size_t bytes, long allowed)
    : previousSize_(refusedSize), previousAllowance_(refusedSizeAllowance) {
  refusedSize = bytes;
  refusedSizeAllowance = allowed;
}

RefusedAllocationSize::~RefusedAllocationSize() {
  refusedSize = previousSize_;
  refusedSizeAllowance = previousAllowance_;
}

// Every plain form is replaced, so that each block is freed by the
// function family that made it; the aligned forms stay the library's.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
