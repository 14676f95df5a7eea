#pragma once
// Frames in process memory under oneVPL's frame allocator contract: Alloc
// makes the frames a request asks for, Lock hands a frame's plane pointers
// and pitch, Free releases a response's frames. Formats: NV12, P010 and the
// packed YUY2, Y210, AYUV and Y410. One thread at a time.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/hw/Vpl.h"

namespace platform::hw {

class SystemFrameAllocator {
 public:
  SystemFrameAllocator();
  SystemFrameAllocator(const SystemFrameAllocator&) = delete;
  SystemFrameAllocator& operator=(const SystemFrameAllocator&) = delete;

  mfxStatus Init(void* parameters = nullptr);
  mfxStatus Alloc(mfxFrameAllocRequest* request, mfxFrameAllocResponse* response);
  mfxStatus Lock(mfxMemId id, mfxFrameData* data);
  mfxStatus Unlock(mfxMemId id, mfxFrameData* data);
  mfxStatus Free(mfxFrameAllocResponse* response);

  // The contract's callback table, for a session that takes it.
  mfxFrameAllocator* Callbacks() { return &callbacks_; }

 private:
  struct Frame {
    mfxU32 fourCC;
    mfxU16 width;
    mfxU16 height;
    mfxU32 pitch;
    std::vector<std::uint8_t> memory;
  };
  struct Allocation {
    std::vector<std::unique_ptr<Frame>> frames;
    std::vector<mfxMemId> ids;
  };

  mfxFrameAllocator callbacks_{};
  std::vector<std::unique_ptr<Allocation>> allocations_;
};

}  // namespace platform::hw
