#pragma once
// The bytes of one MPEG-2 track between the muxer's copy and the writer's
// output: a ring with a guard area in front of it, and one descriptor per
// queued access unit. A chunk that would cross the wrap point is made
// contiguous by moving its first part into the guard area, so the writers
// always hand the data writer one run of bytes and never copy more.

#include <cstdint>
#include <list>
#include <memory>

#include "ZemMuxer/framework/MediaReceiver.h"
#include "ZemMuxer/framework/Mutex.h"
#include "common/media/MediaData.h"

namespace UMC {

class MPEG2MuxerLinearBufferParams : public MediaReceiverParams {
 public:
  static const char* ClassName() { return "MPEG2MuxerLinearBufferParams"; }
  bool TryCast(ClassNameFunction name) const override {
    return name == &ClassName || MediaReceiverParams::TryCast(name);
  }
  bool IsKindOf(ClassNameFunction name) const override {
    return SameClassName(name, ClassName()) || MediaReceiverParams::IsKindOf(name);
  }

  std::uint32_t bufferSize = 0;
  // The largest access unit expected.
  std::uint32_t inputSize = 0;
  std::uint32_t descriptorCount = 0;
  // Frame-type flags before which a chunk ends; 0 never.
  std::uint8_t alignmentMask = 0;
};

// Frame-type flags of a queued access unit.
enum MPEG2FrameFlags : std::uint8_t {
  kMpeg2FrameI = 1,
  kMpeg2FrameP = 2,
  kMpeg2FrameB = 4,
  kMpeg2FrameOther = 8,
};

// One queued access unit, or what remains of it.
struct MPEG2SampleDescriptor {
  double pts = kNoTime;
  double dts = kNoTime;
  double duration = 0;
  // The scheduling time of its first unwritten byte.
  double time = 0;
  std::uint32_t size = 0;
  // Where, within the remaining bytes, the access unit of the PTS begins.
  std::uint32_t accessUnitOffset = 0;
  std::uint8_t* data = nullptr;
  std::uint8_t flags = kMpeg2FrameOther;
};

// The head of the queue: its first access unit, or why there is none
// (UMC_ERR_END_OF_STREAM, UMC_ERR_NOT_ENOUGH_DATA).
struct MPEG2QueueHead {
  Status status = UMC_ERR_NOT_ENOUGH_DATA;
  MPEG2SampleDescriptor first;
};

// A contiguous run of queued bytes and the time stamps that belong to it.
struct MPEG2Chunk {
  double pts = kNoTime;
  double dts = kNoTime;
  double time = 0;
  // Where, within the chunk, the access unit of the PTS begins.
  std::uint32_t accessUnitOffset = 0;
  std::uint8_t* data = nullptr;
  std::uint32_t size = 0;
};

// What a committed sample carries besides its bytes.
struct MPEG2SampleEntry {
  double pts = kNoTime;
  double dts = kNoTime;
  double duration = 0;
  std::uint32_t accessUnitOffset = 0;
  std::uint8_t flags = kMpeg2FrameOther;
};

class MPEG2MuxerLinearBuffer {
 public:
  static constexpr std::int64_t kGuardSize = 65535;

  MPEG2MuxerLinearBuffer() = default;
  MPEG2MuxerLinearBuffer(const MPEG2MuxerLinearBuffer&) = delete;
  MPEG2MuxerLinearBuffer& operator=(const MPEG2MuxerLinearBuffer&) = delete;

  // UMC_ERR_NULL_PTR for foreign parameters, UMC_ERR_INVALID_PARAMS for a
  // size or count of 0, UMC_ERR_ALLOC when memory runs out.
  Status Init(const MediaReceiverParams* params);
  Status Close();
  // Empties the queue; the bytes are forgotten.
  void Reset();

  // Attaches a contiguous free region to data; UMC_ERR_NOT_ENOUGH_BUFFER
  // while the reader holds the room.
  Status LockInputBuffer(MediaData* data);
  // Queues size bytes at the write position, scheduled at the DTS, else the
  // PTS, else the end of the sample before; UMC_ERR_FAILED when the bytes
  // overran the room, UMC_ERR_ALLOC when no descriptor can be added.
  Status Commit(std::uint32_t size, const MPEG2SampleEntry& entry);
  void SetEndOfStream();

  // The next chunk of at most wanted bytes (see the writers); on
  // UMC_ERR_NOT_ENOUGH_DATA nothing changes.
  Status GetChunk(std::uint32_t wanted, MPEG2Chunk& chunk);
  // Drops the written bytes from the front of the queue; with next, the
  // new head, read under the same lock.
  Status ConsumeChunk(std::uint32_t written, MPEG2QueueHead* next = nullptr);

  // The first queued access unit, or false when none is queued.
  [[nodiscard]] bool FirstSample(MPEG2SampleDescriptor& first);
  [[nodiscard]] bool EndOfStream();
  // The end time of the last committed sample; -1 before the first.
  double LastEndTime();
  std::uint32_t BytesAvailable();

 private:
  std::uint8_t* At(std::int64_t offset) const { return area_.get() + kGuardSize + offset; }
  std::int64_t OffsetOf(const std::uint8_t* pointer) const { return pointer - At(0); }
  void MoveTailIntoGuard();

  Mutex lock_;
  std::unique_ptr<std::uint8_t[]> area_;
  std::int64_t bufferSize_ = 0;
  std::int64_t inputSize_ = 0;
  std::int64_t writePosition_ = 0;
  std::int64_t readPosition_ = 0;
  std::int64_t tailUnused_ = 0;
  std::uint32_t available_ = 0;
  // The first queued_ nodes are queued; the rest wait for reuse.
  std::list<MPEG2SampleDescriptor> descriptors_;
  std::size_t queued_ = 0;
  bool endOfStream_ = false;
  double lastEndTime_ = kNoTime;
  std::uint8_t alignmentMask_ = 0;
};

}  // namespace UMC
