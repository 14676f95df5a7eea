#include "AllocationLimit.h"

#include <cstdlib>
#include <limits>
#include <new>

namespace {

// Per thread, so that nothing the test does not call is refused.
thread_local std::size_t largestAllowed = std::numeric_limits<std::size_t>::max();
// 0 refuses no size.
thread_local std::size_t refusedSize = 0;

void* TryAllocate(std::size_t size) noexcept {
  return size <= largestAllowed && (refusedSize == 0 || size != refusedSize) ? std::malloc(size ? size : 1) : nullptr;
}

void* Allocate(std::size_t size) {
  if (void* memory = TryAllocate(size)) return memory;
  throw std::bad_alloc();
}

}  // namespace

AllocationLimit::AllocationLimit(std::size_t bytes) : previous_(largestAllowed) { largestAllowed = bytes; }

AllocationLimit::~AllocationLimit() { largestAllowed = previous_; }

RefusedAllocationSize::RefusedAllocationSize(std::size_t bytes) : previous_(refusedSize) { refusedSize = bytes; }

RefusedAllocationSize::~RefusedAllocationSize() { refusedSize = previous_; }

// Every form that the program, its libraries and the C++ library call, so
// that each block is freed by the allocator that gave it out.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return TryAllocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return TryAllocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
