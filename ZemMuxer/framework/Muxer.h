#pragma once
// The abstract multiplexer: one MediaBuffer per track that the derived
// multiplexer makes in its Init, samples put into them by track, and the
// write-out that the derived class does in Flush. Not locked: the muxer
// instance calls it from its writer thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "ZemMuxer/framework/MediaReceiver.h"
#include "ZemMuxer/framework/MuxerParams.h"

namespace UMC {

class Muxer {
 public:
  static const char* ClassName() { return "Muxer"; }

  Muxer() = default;
  Muxer(const Muxer&) = delete;
  Muxer& operator=(const Muxer&) = delete;

  virtual bool TryCast(ClassNameFunction name) const { return name == &ClassName; }
  virtual bool IsKindOf(ClassNameFunction name) const { return SameClassName(name, ClassName()); }
  virtual ~Muxer() { Muxer::Close(); }

  // Drops the track buffers and the parameter copy.
  virtual Status Close();
  virtual Status Init(MuxerParams* params) = 0;
  virtual Status LockBuffer(MediaData* data, std::int32_t track);
  virtual Status UnlockBuffer(MediaData* data, std::int32_t track);
  // Copies the sample into the track's buffer with its times, frame type
  // and flags. UMC_ERR_NOT_ENOUGH_BUFFER: try again once the writer
  // has taken samples; UMC_ERR_ALLOC: the sample can never fit.
  virtual Status PutData(MediaData* data, std::int32_t track);
  virtual Status PutEndOfStream(std::int32_t track);
  // PutData into the n-th video or audio track (n = 0 the first).
  virtual Status PutVideoData(MediaData* data, std::int32_t n);
  virtual Status PutAudioData(MediaData* data, std::int32_t n);
  virtual Status Flush() = 0;
  // The index of the n-th track of the type, or -1.
  virtual std::int32_t GetTrackIndex(std::int32_t type, std::int32_t n) const;
  // Copies the parameters into this muxer's own copy, fills in the buffer
  // sizes a track left at 0 and makes the empty array of track buffers.
  virtual Status CopyMuxerParams(MuxerParams* params);
  virtual Status GetOutputTime(std::int32_t track, double& time) = 0;

 protected:
  // The derived Init sets a copy of its own parameter class before calling
  // CopyMuxerParams; otherwise a plain MuxerParams is made.
  std::unique_ptr<MuxerParams> params_;
  std::int32_t trackCount_ = 0;
  TrackParams* tracks_ = nullptr;
  // One per track; the derived Init fills them.
  std::vector<std::unique_ptr<MediaBuffer>> buffers_;

 private:
  Status TrackBuffer(std::int32_t track, MediaBuffer*& buffer) const;
};

}  // namespace UMC
