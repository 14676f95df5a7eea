#pragma once
// Makes the heap of one thread refuse requests, as an exhausted one would.
// A program that links test_refused_allocations has its global operator
// new replaced (the libraries it loads call it as well): while one of the
// guards below lives on a thread, the requests it names throw
// std::bad_alloc there (the nothrow forms give null). Outside them,
// allocation is plain malloc and free.

#include <cstddef>

// Allows the given number of requests and refuses every one after.
class RefuseAllocations {
 public:
  explicit RefuseAllocations(long allowed = 0);
  RefuseAllocations(const RefuseAllocations&) = delete;
  RefuseAllocations& operator=(const RefuseAllocations&) = delete;
  ~RefuseAllocations();
};

// Refuses one request, the one after the number it allows, as a heap that
// is full for a moment would; the others go on.
class RefuseOneAllocation {
 public:
  explicit RefuseOneAllocation(long allowed);
  RefuseOneAllocation(const RefuseOneAllocation&) = delete;
  RefuseOneAllocation& operator=(const RefuseOneAllocation&) = delete;
  ~RefuseOneAllocation();
  // Whether the request to refuse came.
  bool Refused() const;
};

// Refuses every request above its size.
class AllocationLimit {
 public:
  explicit AllocationLimit(std::size_t bytes);
  ~AllocationLimit();
  AllocationLimit(const AllocationLimit&) = delete;
  AllocationLimit& operator=(const AllocationLimit&) = delete;

 private:
  std::size_t previous_;
};

// Refuses every request of its size after the number it allows: for one
// object whose making the test is to fail among smaller and larger
// requests, or among earlier ones of the same size.
class RefusedAllocationSize {
 public:
  explicit RefusedAllocationSize(std::size_t bytes, long allowed = 0);
  ~RefusedAllocationSize();
  RefusedAllocationSize(const RefusedAllocationSize&) = delete;
  RefusedAllocationSize& operator=(const RefusedAllocationSize&) = delete;

 private:
  std::size_t previousSize_;
  long previousAllowance_;
};
