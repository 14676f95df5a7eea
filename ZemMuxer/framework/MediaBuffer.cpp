/*
 * Settles which allocator a media buffer uses: the one named in its parameters, which stays the
 * caller's, or a private DefaultMemoryAllocator. Init must succeed before allocator_ can be used.
 */
#include <new>

#include "ZemMuxer/framework/DefaultMemoryAllocator.h"
#include "ZemMuxer/framework/MediaReceiver.h"

namespace UMC {

const MediaBufferParams* AsMediaBufferParams(const MediaReceiverParams* params) {
  if (params == nullptr) return nullptr;
  if (!params->TryCast(&MediaBufferParams::ClassName) && !params->IsKindOf(&MediaBufferParams::ClassName)) {
    return nullptr;
  }
  return static_cast<const MediaBufferParams*>(params);
}

Status MediaBuffer::Init(MediaReceiverParams* params) {
  const MediaBufferParams* bufferParams = AsMediaBufferParams(params);
  if (bufferParams == nullptr) return UMC_ERR_NULL_PTR;
  // Parameters are checked first, so rejected ones leave the buffer unchanged; a repeated Init
  // drops the earlier private allocator and its memory.
  ownAllocator_.reset();
  allocator_ = bufferParams->memoryAllocator;
  if (allocator_ == nullptr) {
    ownAllocator_.reset(new (std::nothrow) DefaultMemoryAllocator);
    if (!ownAllocator_) return UMC_ERR_ALLOC;
    ownAllocator_->Init();
    allocator_ = ownAllocator_.get();
  }
  return UMC_OK;
}

Status MediaBuffer::Close() {
  // A private allocator releases its blocks here; a borrowed one is merely forgotten.
  ownAllocator_.reset();
  allocator_ = nullptr;
  return UMC_OK;
}

}  // namespace UMC
