#pragma once
// Recycles the blocks of parameter-set objects: a released object's block
// goes on the free list of its size and is handed out again for the next
// object of that size, so a stream that repeats changed sets does not
// allocate for each one. One thread at a time.

#include <cstddef>
#include <map>
#include <new>
#include <utility>
#include <vector>

namespace UMC {

class H264_Heap_Objects {
 public:
  H264_Heap_Objects() = default;
  H264_Heap_Objects(const H264_Heap_Objects&) = delete;
  H264_Heap_Objects& operator=(const H264_Heap_Objects&) = delete;
  ~H264_Heap_Objects();

  // A copy of value in a recycled or new block; std::bad_alloc when memory
  // runs out.
  template <typename T>
  T* Allocate(const T& value) {
    void* block = TakeBlock(sizeof(T));
    try {
      return new (block) T(value);
    } catch (...) {
      ReturnBlock(block, sizeof(T));
      throw;
    }
  }

  template <typename T>
  void Free(T* object) {
    if (object == nullptr) return;
    object->~T();
    ReturnBlock(object, sizeof(T));
  }

  std::size_t FreeBlocks(std::size_t size) const;

 private:
  void* TakeBlock(std::size_t size);
  void ReturnBlock(void* block, std::size_t size);

  std::map<std::size_t, std::vector<void*>> free_;
};

}  // namespace UMC
