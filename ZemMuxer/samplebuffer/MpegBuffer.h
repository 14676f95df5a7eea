#pragma once
// The look-ahead sample buffer for H.264 video: the oldest sample is handed
// out only once a P picture follows it within the next three samples, or
// three samples have followed without one, so the writer sees a reference
// picture's successor before it writes the picture. A sample of frame type
// 8 is never held.

#include "ZemMuxer/samplebuffer/SampleBuffer.h"

namespace UMC {

class MpegBuffer : public SampleBuffer {
 public:
  Status LockOutputBuffer(MediaData* data) override;

 private:
  bool MayRelease(const Descriptor& head) const;
};

}  // namespace UMC
