/*
 * Keeps released blocks in lists keyed by exact byte size, so TakeBlock reuses only a block that
 * ReturnBlock stored under the same size.
 */
#include "ZemTsRepair/h264/H264HeapObjects.h"

namespace UMC {

// Releases only the blocks on the free lists, so objects must go through Free before this runs.
H264_Heap_Objects::~H264_Heap_Objects() {
  for (auto& [size, blocks] : free_) {
    for (void* block : blocks) ::operator delete(block);
  }
}

void* H264_Heap_Objects::TakeBlock(std::size_t size) {
  auto found = free_.find(size);
  if (found == free_.end() || found->second.empty()) return ::operator new(size);
  void* block = found->second.back();
  found->second.pop_back();
  return block;
}

void H264_Heap_Objects::ReturnBlock(void* block, std::size_t size) {
  try {
    free_[size].push_back(block);
  } catch (...) {
    // The free list could not grow: give the block back to the system.
    ::operator delete(block);
  }
}

std::size_t H264_Heap_Objects::FreeBlocks(std::size_t size) const {
  auto found = free_.find(size);
  return found == free_.end() ? 0 : found->second.size();
}

}  // namespace UMC
