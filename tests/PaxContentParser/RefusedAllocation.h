#pragma once
// Refuses the allocations of one thread for a while, as a full heap would.
// The program that links RefusedAllocation.cpp replaces the global
// operator new, which the libraries it loads call as well. While a
// RefuseAllocations lives, its thread gets the number of allocations it
// allows and no more: every further operator new throws std::bad_alloc
// (the nothrow forms give null).

class RefuseAllocations {
 public:
  explicit RefuseAllocations(long allowed = 0);
  RefuseAllocations(const RefuseAllocations&) = delete;
  RefuseAllocations& operator=(const RefuseAllocations&) = delete;
  ~RefuseAllocations();
};

// Refuses one allocation of its thread, the one after the number it
// allows, as a heap that is full for a moment would; the others go on.
class RefuseOneAllocation {
 public:
  explicit RefuseOneAllocation(long allowed);
  RefuseOneAllocation(const RefuseOneAllocation&) = delete;
  RefuseOneAllocation& operator=(const RefuseOneAllocation&) = delete;
  ~RefuseOneAllocation();
  // Whether the allocation to refuse came.
  bool Refused() const;
};
