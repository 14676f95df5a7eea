/*
 * Serves video frames from ordinary heap memory through the C callback table of the VPL frame
 * allocator interface. Each callback casts its handle back to the object and forwards to a method.
 * Alloc builds one group of frames and hands out their addresses as memory ids, Lock turns such an
 * id into plane pointers, and Free releases the whole group. An id is therefore good only between
 * the Alloc that made it and the Free of its response.
 */
#include "platform/hw/SystemFrameAllocator.h"

#include <algorithm>

namespace platform::hw {

namespace {

constexpr mfxU32 kPitchAlignment = 32;

// Bytes per pixel of the first plane, or 0 for a format this allocator
// does not make.
mfxU32 BytesPerPixel(mfxU32 fourCC) {
  switch (fourCC) {
    case MFX_FOURCC_NV12:
      return 1;
    case MFX_FOURCC_P010:
    case MFX_FOURCC_YUY2:
      return 2;
    case MFX_FOURCC_Y210:
    case MFX_FOURCC_AYUV:
    case MFX_FOURCC_Y410:
      return 4;
    default:
      return 0;
  }
}

bool HasChromaPlane(mfxU32 fourCC) { return fourCC == MFX_FOURCC_NV12 || fourCC == MFX_FOURCC_P010; }

}  // namespace

// The table holds a raw pointer to this object, so the object must stay at its address while a
// session can call it. The lambdas capture nothing, which lets them convert to plain function
// pointers.
SystemFrameAllocator::SystemFrameAllocator() {
  callbacks_.pthis = this;
  callbacks_.Alloc = [](mfxHDL self, mfxFrameAllocRequest* request, mfxFrameAllocResponse* response) {
    return static_cast<SystemFrameAllocator*>(self)->Alloc(request, response);
  };
  callbacks_.Lock = [](mfxHDL self, mfxMemId id, mfxFrameData* data) {
    return static_cast<SystemFrameAllocator*>(self)->Lock(id, data);
  };
  callbacks_.Unlock = [](mfxHDL self, mfxMemId id, mfxFrameData* data) {
    return static_cast<SystemFrameAllocator*>(self)->Unlock(id, data);
  };
  callbacks_.GetHDL = [](mfxHDL, mfxMemId, mfxHDL*) { return MFX_ERR_UNSUPPORTED; };
  callbacks_.Free = [](mfxHDL self, mfxFrameAllocResponse* response) {
    return static_cast<SystemFrameAllocator*>(self)->Free(response);
  };
}

mfxStatus SystemFrameAllocator::Init(void*) { return MFX_ERR_NONE; }

mfxStatus SystemFrameAllocator::Alloc(mfxFrameAllocRequest* request, mfxFrameAllocResponse* response) {
  if (!request || !response) return MFX_ERR_NULL_PTR;
  if (!(request->Type & MFX_MEMTYPE_SYSTEM_MEMORY)) return MFX_ERR_UNSUPPORTED;
  const mfxU32 bytes = BytesPerPixel(request->Info.FourCC);
  if (bytes == 0 || request->NumFrameSuggested == 0) return MFX_ERR_UNSUPPORTED;
  const mfxU16 width = static_cast<mfxU16>((request->Info.Width + 31) & ~31);
  const mfxU16 height = static_cast<mfxU16>((request->Info.Height + 31) & ~31);
  const mfxU32 pitch = (width * bytes + kPitchAlignment - 1) / kPitchAlignment * kPitchAlignment;
  // The chroma plane of the 4:2:0 formats adds half the rows at the same pitch. A 1920x1080 P010
  // request gets height 1088, pitch 3840 and 1088 + 544 = 1632 rows.
  const std::size_t rows = HasChromaPlane(request->Info.FourCC) ? height + height / 2u : height;
  auto allocation = std::make_unique<Allocation>();
  for (mfxU16 i = 0; i < request->NumFrameSuggested; ++i) {
    auto frame = std::make_unique<Frame>(Frame{request->Info.FourCC, width, height, pitch, {}});
    frame->memory.assign(static_cast<std::size_t>(pitch) * rows, 0);
    allocation->ids.push_back(frame.get());
    allocation->frames.push_back(std::move(frame));
  }
  *response = mfxFrameAllocResponse{};
  // The response borrows the id array from the heap-held group, so the pointer survives the move
  // below. Free later recognises the group by this same pointer.
  response->mids = allocation->ids.data();
  response->NumFrameActual = request->NumFrameSuggested;
  allocations_.push_back(std::move(allocation));
  return MFX_ERR_NONE;
}

mfxStatus SystemFrameAllocator::Lock(mfxMemId id, mfxFrameData* data) {
  if (!id || !data) return MFX_ERR_NULL_PTR;
  auto* frame = static_cast<Frame*>(id);
  std::uint8_t* base = frame->memory.data();
  data->PitchHigh = static_cast<mfxU16>(frame->pitch >> 16);
  data->PitchLow = static_cast<mfxU16>(frame->pitch & 0xFFFF);
  data->Y = base;
  switch (frame->fourCC) {
    case MFX_FOURCC_NV12:
    case MFX_FOURCC_P010:
      // Chroma starts after the aligned height, not the requested one. U and V samples alternate,
      // so V lies one sample further: one byte in NV12, two in P010.
      data->UV = base + static_cast<std::size_t>(frame->pitch) * frame->height;
      data->V = data->UV + (frame->fourCC == MFX_FOURCC_NV12 ? 1 : 2);
      break;
    case MFX_FOURCC_YUY2:
      data->U = base + 1;
      data->V = base + 3;
      break;
    case MFX_FOURCC_Y210:
      data->U16 = reinterpret_cast<mfxU16*>(base) + 1;
      data->V16 = reinterpret_cast<mfxU16*>(base) + 3;
      break;
    case MFX_FOURCC_AYUV:
      // Bytes V, U, Y, A.
      data->V = base;
      data->U = base + 1;
      data->Y = base + 2;
      data->A = base + 3;
      break;
    case MFX_FOURCC_Y410:
      data->Y410 = reinterpret_cast<mfxY410*>(base);
      // Y410 packs its samples into bit fields of one 32-bit word, so the luma byte pointer set
      // above is withdrawn.
      data->Y = nullptr;
      break;
    default:
      return MFX_ERR_UNSUPPORTED;
  }
  return MFX_ERR_NONE;
}

mfxStatus SystemFrameAllocator::Unlock(mfxMemId, mfxFrameData*) { return MFX_ERR_NONE; }

mfxStatus SystemFrameAllocator::Free(mfxFrameAllocResponse* response) {
  if (!response) return MFX_ERR_NULL_PTR;
  const auto found = std::find_if(allocations_.begin(), allocations_.end(),
                                  [&](const auto& allocation) { return allocation->ids.data() == response->mids; });
  if (found == allocations_.end()) return MFX_ERR_INVALID_HANDLE;
  allocations_.erase(found);
  // With the array pointer cleared, a second Free of this response finds no group and returns
  // MFX_ERR_INVALID_HANDLE.
  response->mids = nullptr;
  response->NumFrameActual = 0;
  return MFX_ERR_NONE;
}

}  // namespace platform::hw
