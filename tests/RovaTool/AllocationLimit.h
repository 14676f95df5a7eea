#pragma once
// Replaces the global allocation functions of the test program that links
// this file, so that a test can make the heap refuse requests as an
// exhausted one would: while an AllocationLimit lives, every request above
// its size on the creating thread fails (std::bad_alloc, or null from the
// nothrow forms), and while a RefusedAllocationSize lives, every request of
// its size. Outside them, allocation is plain malloc and free.

#include <cstddef>

class AllocationLimit {
 public:
  explicit AllocationLimit(std::size_t bytes);
  ~AllocationLimit();
  AllocationLimit(const AllocationLimit&) = delete;
  AllocationLimit& operator=(const AllocationLimit&) = delete;

 private:
  std::size_t previous_;
};

// For one object whose making the test is to fail among smaller and larger
// requests: the size is that of the object.
class RefusedAllocationSize {
 public:
  explicit RefusedAllocationSize(std::size_t bytes);
  ~RefusedAllocationSize();
  RefusedAllocationSize(const RefusedAllocationSize&) = delete;
  RefusedAllocationSize& operator=(const RefusedAllocationSize&) = delete;

 private:
  std::size_t previous_;
};
