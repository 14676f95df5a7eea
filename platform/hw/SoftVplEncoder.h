#pragma once
// The encoder of one soft-implementation session (SoftVpl.h): a libavcodec
// encoder set up from an mfxVideoParam, fed copies of the surfaces, whose
// pictures wait as sync points until SyncOperation writes them into the
// bitstream the encode call named. One thread at a time.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "platform/hw/Vpl.h"

namespace platform::hw {

// Whether the soft implementation encodes parameters: MFX_ERR_NONE, or
// MFX_ERR_UNSUPPORTED for a codec, profile, FourCC, chroma format, picture
// structure or size it does not take, MFX_ERR_NULL_PTR for null.
mfxStatus CheckSoftEncodeParameters(const mfxVideoParam* parameters);

class SoftVplEncoder;

// The session-level encode calls over a session's encoder slot, shared by
// the soft implementation and the emulated GPU.
mfxStatus SoftEncodeQuery(mfxVideoParam* in, mfxVideoParam* out);
mfxStatus SoftEncodeQueryIOSurf(mfxVideoParam* parameters, mfxFrameAllocRequest* request);
mfxStatus SoftEncodeInit(std::unique_ptr<SoftVplEncoder>& slot, mfxVideoParam* parameters);
mfxStatus SoftEncodeClose(std::unique_ptr<SoftVplEncoder>& slot);

class SoftVplEncoder {
 public:
  SoftVplEncoder() = default;
  SoftVplEncoder(const SoftVplEncoder&) = delete;
  SoftVplEncoder& operator=(const SoftVplEncoder&) = delete;
  ~SoftVplEncoder();

  mfxStatus Init(const mfxVideoParam& parameters);
  // Fills the caller's record but its extended buffers.
  mfxStatus GetVideoParam(mfxVideoParam* parameters) const;
  mfxStatus EncodeFrameAsync(const mfxFrameSurface1* surface, mfxBitstream* bitstream, mfxSyncPoint* point);
  mfxStatus SyncOperation(mfxSyncPoint point);
  // Bytes of room a bitstream needs.
  std::uint32_t OutputRoom() const { return outputRoom_; }

 private:
  struct Operation {
    mfxBitstream* bitstream;
    AVPacket* packet;
  };

  mfxStatus CopySurface(const mfxFrameSurface1& surface, AVFrame& frame) const;
  mfxStatus CopyP010(const mfxU8* luma, const mfxU8* chroma, std::size_t pitch, AVFrame& frame) const;
  mfxStatus CopyY210(const mfxU8* packed, std::size_t pitch, AVFrame& frame) const;
  mfxStatus OpenCodec();
  mfxStatus Collect();
  mfxU64 TimeOf(std::int64_t index) const;
  mfxU16 FrameTypeOf(const AVPacket& packet) const;
  void DropTimesBefore(std::int64_t index);

  AVCodecContext* context_ = nullptr;
  const AVCodec* codec_ = nullptr;
  bool opened_ = false;
  mfxVideoParam parameters_{};
  std::uint32_t outputRoom_ = 0;
  bool draining_ = false;
  // Surface times in presentation order, from index firstIndex_ on.
  std::deque<mfxU64> times_;
  std::int64_t firstIndex_ = 0;
  std::int64_t nextIndex_ = 0;
  // The distance of the first two times, for decode times before the first picture.
  std::int64_t step_ = 0;
  std::deque<AVPacket*> ready_;
  std::map<std::uintptr_t, Operation> operations_;
  std::uintptr_t nextPoint_ = 1;
};

}  // namespace platform::hw
