#include "ZemMuxer/samplebuffer/MpegBuffer.h"

namespace UMC {

namespace {

constexpr std::int32_t kNeverHeldFrameType = 8;
constexpr int kLookAhead = 3;

}  // namespace

bool MpegBuffer::MayRelease(const Descriptor& head) const {
  if (head.frameType == kNeverHeldFrameType) return true;
  int looked = 0;
  for (const Descriptor* next = head.next; next != nullptr; next = next->next) {
    if (next->frameType == P_PICTURE || ++looked == kLookAhead) return true;
  }
  // Nothing more comes after the end of the stream: waiting would keep the
  // last samples from the writer for ever.
  return EndOfStream();
}

Status MpegBuffer::LockOutputBuffer(MediaData* data) {
  if (data == nullptr) return UMC_ERR_NULL_PTR;
  if (!Initialised()) return UMC_ERR_NOT_INITIALIZED;
  ScopedMutexLock hold(lock_);
  if (EndsAtEndOfStream()) return UMC_ERR_END_OF_STREAM;
  if (Head() == nullptr || !MayRelease(*Head())) return UMC_ERR_NOT_ENOUGH_DATA;
  Deliver(*Head(), data);
  return UMC_OK;
}

}  // namespace UMC
