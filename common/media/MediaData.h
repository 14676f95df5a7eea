#pragma once
// One piece of media data: a byte buffer, the part of it that holds data,
// a time pair and a frame type. The record either owns its buffer
// (AllocBuffer) or points into a buffer that belongs to someone else
// (AttachBuffer). Not locked: one thread at a time.

#include <cstdint>

#include "common/media/UmcClassName.h"
#include "common/media/UmcStatus.h"

namespace UMC {

// Frame types; other values are carried as given.
enum FrameType : std::int32_t {
  NONE_PICTURE = 0,
  I_PICTURE = 1,
  P_PICTURE = 2,
  B_PICTURE = 3,
  OTHER_PICTURE = 4,
};

// A time of this value is "none".
constexpr double kNoTime = -1.0;

class MediaData {
 public:
  static const char* ClassName() { return "MediaData"; }

  MediaData() = default;
  MediaData(const MediaData&) = delete;
  MediaData& operator=(const MediaData&) = delete;

  virtual bool TryCast(ClassNameFunction name) const { return name == &ClassName; }
  virtual bool IsKindOf(ClassNameFunction name) const { return SameClassName(name, ClassName()); }
  virtual ~MediaData();

  // Frees an owned buffer and forgets the buffer, the data and the frame type.
  virtual Status ReleaseBuffer();
  // A buffer of size bytes of its own (none for 0); UMC_ERR_ALLOC when
  // memory runs out.
  virtual Status AllocBuffer(std::uint64_t size);

  virtual std::uint8_t* BufferStart() const { return bufferStart_; }
  virtual std::uint8_t* DataStart() const { return dataStart_; }
  virtual std::uint64_t BufferSize() const { return bufferSize_; }
  virtual std::uint64_t DataSize() const { return dataSize_; }

  // Points at the caller's buffer, which must outlive its use here; no data.
  virtual Status AttachBuffer(std::uint8_t* buffer, std::uint64_t size);
  // UMC_ERR_FAILED when size does not fit between the data start and the
  // buffer's end.
  virtual Status SetDataSize(std::uint64_t size);
  // Forward (bytes ≥ 0) shrinks the data from its front; backward grows it,
  // never before the buffer start. UMC_ERR_FAILED changes nothing.
  virtual Status AdvanceData(std::int64_t bytes);

  virtual Status GetTimes(double& start, double& end) const;
  virtual double GetStartTime() const { return startTime_; }
  virtual Status SetTimes(double start, double end);

  // Data back to the buffer start, empty, no times, no frame type.
  virtual Status Reset();
  // Appends as much of the data as fits after the target's data, moves this
  // record's data past what was copied and hands the target the times, the
  // frame type and the attribute.
  virtual Status CopyDataTo(MediaData* target);

  std::int32_t GetFrameType() const { return frameType_; }
  void SetFrameType(std::int32_t type) { frameType_ = type; }
  std::int32_t GetAttribute() const { return attribute_; }
  void SetAttribute(std::int32_t attribute) { attribute_ = attribute; }
  // The sample's flags (a key picture, for one), which travel with it into
  // a muxer's track buffer.
  std::int32_t GetFlags() const { return flags_; }
  void SetFlags(std::int32_t flags) { flags_ = flags; }

 private:
  std::uint64_t RoomAfterData() const;

  double startTime_ = kNoTime;
  double endTime_ = 0;
  std::uint64_t bufferSize_ = 0;
  std::uint64_t dataSize_ = 0;
  std::uint8_t* bufferStart_ = nullptr;
  std::uint8_t* dataStart_ = nullptr;
  std::int32_t frameType_ = NONE_PICTURE;
  std::int32_t attribute_ = 0;
  std::int32_t flags_ = 0;
  bool ownsBuffer_ = false;
};

}  // namespace UMC
