#pragma once
// The base of the MPEG-2 track writers: a MediaBuffer the muxer copies a
// track's access units into, which later writes them out piece by piece.
// Used alone, it writes a plain elementary stream, one access unit a chunk.

#include <cstdint>

#include "ZemMuxer/framework/DataWriter.h"
#include "ZemMuxer/framework/MediaReceiver.h"
#include "ZemMuxer/mpeg2chunk/MPEG2MuxerLinearBuffer.h"

namespace UMC {

constexpr std::uint32_t kNoStreamType = 255;

class MPEG2ChunkWriterParams : public MPEG2MuxerLinearBufferParams {
 public:
  static const char* ClassName() { return "MPEG2ChunkWriterParams"; }
  bool TryCast(ClassNameFunction name) const override {
    return name == &ClassName || MPEG2MuxerLinearBufferParams::TryCast(name);
  }
  bool IsKindOf(ClassNameFunction name) const override {
    return SameClassName(name, ClassName()) || MPEG2MuxerLinearBufferParams::IsKindOf(name);
  }

  DataWriter* dataWriter = nullptr;  // not owned
  std::uint32_t streamType = kNoStreamType;
  double frameRate = 0;       // video
  std::uint32_t bitrate = 0;  // bit/s
};

class MPEG2ChunkWriter : public MediaBuffer {
 public:
  static const char* ClassName() { return "MPEG2ChunkWriter"; }
  bool TryCast(ClassNameFunction name) const override { return name == &ClassName || MediaBuffer::TryCast(name); }
  bool IsKindOf(ClassNameFunction name) const override {
    return SameClassName(name, ClassName()) || MediaBuffer::IsKindOf(name);
  }

  ~MPEG2ChunkWriter() override;

  // UMC_ERR_NULL_PTR for foreign parameters or without a data writer; the
  // buffer's own failures otherwise.
  Status Init(MediaReceiverParams* params) override;
  Status Close() override;
  Status LockInputBuffer(MediaData* data) override;
  // A non-zero status only ends the stream. UMC_ERR_INVALID_PARAMS when the
  // first sample of a multiplexed track has no time stamp.
  Status UnLockInputBuffer(MediaData* data, Status status) override;
  Status Reset() override { return UMC_OK; }
  Status LockOutputBuffer(MediaData*) override { return UMC_OK; }
  Status UnLockOutputBuffer(MediaData*) override { return UMC_OK; }

  virtual void SetChunkTime(double seconds) { chunkTime_ = seconds; }
  void SetMuxRate(double bytesPerSecond) { muxRate_ = bytesPerSecond; }
  // Writes the next chunk; UMC_ERR_NOT_ENOUGH_DATA while waiting for data,
  // UMC_ERR_END_OF_STREAM when all is written, a data-writer failure as is.
  virtual Status WriteChunk();
  // The time of the first queued byte; UMC_ERR_END_OF_STREAM when the track
  // has ended and all is written, UMC_ERR_NOT_ENOUGH_DATA when empty.
  Status GetOutputTime(double& seconds);
  // The same, as it stood right after the last chunk was written.
  Status HeadAfterLastChunk(double& seconds) const {
    seconds = headAfterChunk_.first.time;
    return headAfterChunk_.status;
  }

  std::uint32_t StreamType() const { return streamType_; }

 protected:
  // Writes all size bytes, or answers the writer's failure.
  Status PutBytes(const void* bytes, std::uint32_t size);
  // Drops a written chunk from the queue.
  Status Consume(std::uint32_t written) { return buffer_.ConsumeChunk(written, &headAfterChunk_); }
  // The first queued access unit: as the last chunk left it while that is
  // still the head (only the writer changes the head once queued), else
  // from the queue; false when none is queued.
  [[nodiscard]] bool FirstQueued(MPEG2SampleDescriptor& first) {
    if (headAfterChunk_.status == UMC_OK) {
      first = headAfterChunk_.first;
      return true;
    }
    return buffer_.FirstSample(first);
  }

  MPEG2MuxerLinearBuffer buffer_;
  DataWriter* dataWriter_ = nullptr;
  std::uint32_t streamType_ = kNoStreamType;
  double frameRate_ = 0;
  std::uint32_t bitrate_ = 0;
  double chunkTime_ = 0;
  double muxRate_ = 0;
  MPEG2QueueHead headAfterChunk_;
};

}  // namespace UMC
