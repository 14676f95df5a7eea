#pragma once
// The framework's allocator over the system heap. A freed entry keeps its
// memory for the next allocation that fits it; memory goes back to the
// system only when everything is released (Init, Close, destruction).

#include <vector>

#include "ZemMuxer/framework/MemoryAllocator.h"

namespace UMC {

class DefaultMemoryAllocator final : public MemoryAllocator {
 public:
  DefaultMemoryAllocator() = default;
  ~DefaultMemoryAllocator() override;

  Status Init() override;
  Status Close() override;
  Status Alloc(MemID* id, std::uint64_t size, std::uint64_t alignment) override;
  void* Lock(MemID id) override;
  Status Unlock(MemID id) override;
  Status Free(MemID id) override;
  Status ForcedFree(MemID id) override;

 private:
  struct Block {
    std::uint8_t* memory = nullptr;
    std::uint64_t size = 0;
    MemID id = kNoMemID;  // kNoMemID: the entry is free
    std::uint64_t alignment = 0;
    std::uint32_t locks = 0;
    bool freeRequested = false;
  };

  void ReleaseAll();
  Block* Find(MemID id);
  Block* EntryFor(std::uint64_t size, std::uint64_t alignment);
  static bool Holds(const Block& block, std::uint64_t size, std::uint64_t alignment);
  static void MakeFree(Block& block);

  std::vector<Block> blocks_;
  std::size_t capacity_ = 0;
  MemID lastId_ = kNoMemID;
};

}  // namespace UMC
