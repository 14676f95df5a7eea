/*
 * Replaces the global operator new and delete with forms built on malloc and free, and makes new
 * fail on demand for one thread. The guard objects set the thread-local variables, and
 * AllocateOrNull consults them on each allocation. Two guards alive on one thread would share this
 * state, so they must not be nested.
 */
#include "RefusedAllocation.h"

#include <cstdlib>
#include <new>

namespace {

thread_local bool refusing = false;
thread_local bool refusingOne = false;
thread_local long allowance = 0;

void* AllocateOrNull(std::size_t size) noexcept {
  if (refusing) {
    // With an allowance of 2, two allocations pass and the third gets null.
    if (allowance == 0) {
      if (refusingOne) refusing = false;
      return nullptr;
    }
    --allowance;
  }
  // malloc(0) may return null, which would look like a refusal.
  return std::malloc(size ? size : 1);
}

void* Allocate(std::size_t size) {
  if (void* block = AllocateOrNull(size)) return block;
  throw std::bad_alloc();
}

}  // namespace

RefuseAllocations::RefuseAllocations(long allowed) {
  refusing = true;
  allowance = allowed;
}

RefuseAllocations::~RefuseAllocations() { refusing = false; }

RefuseOneAllocation::RefuseOneAllocation(long allowed) {
  refusing = true;
  refusingOne = true;
  allowance = allowed;
}

RefuseOneAllocation::~RefuseOneAllocation() {
  refusing = false;
  refusingOne = false;
}

// While the object lives, AllocateOrNull clears refusing just when it refuses.
bool RefuseOneAllocation::Refused() const { return !refusing; }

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
