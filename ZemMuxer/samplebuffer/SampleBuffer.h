#pragma once
// The per-track queue between a producer and the MP4 write-out: every
// sample of a track lives in one ring of memory from the framework's
// allocator, each followed by its descriptor, so that no allocation happens
// per sample. A sample always lies in one piece: one that does not fit
// before the ring's end starts again at its base. Every operation but Init
// and Close is atomic under the buffer's lock, so one thread may commit
// while another consumes.

#include <cstdint>

#include "ZemMuxer/framework/MediaReceiver.h"
#include "ZemMuxer/framework/Mutex.h"

namespace UMC {

class SampleBuffer : public MediaBuffer {
 public:
  static const char* ClassName() { return "SampleBuffer"; }
  bool TryCast(ClassNameFunction name) const override { return name == &ClassName || MediaBuffer::TryCast(name); }
  bool IsKindOf(ClassNameFunction name) const override {
    return SameClassName(name, ClassName()) || MediaBuffer::IsKindOf(name);
  }

  SampleBuffer() = default;
  ~SampleBuffer() override { SampleBuffer::Close(); }

  // A ring for (the larger of the preferred input and output sizes + 184)
  // bytes times the number of frames (at least 3).
  Status Init(MediaReceiverParams* params) override;
  Status Close() override;
  Status LockInputBuffer(MediaData* data) override;
  Status UnLockInputBuffer(MediaData* data, Status status) override;
  Status Reset() override;
  Status LockOutputBuffer(MediaData* data) override;
  Status UnLockOutputBuffer(MediaData* data) override;
  bool CanEverHold(std::uint64_t size) const override;
  // Waits until no other call is running.
  Status Stop();

 protected:
  struct Descriptor {
    double startTime;
    double endTime;
    std::int32_t frameType;
    std::uint64_t dataSize;
    std::uint64_t slotSize;
    std::uint8_t* data;
    Descriptor* next;
  };

  bool Initialised() const { return base_ != nullptr; }
  // Under the lock: the queued samples, oldest first.
  const Descriptor* Head() const { return head_; }
  bool EndOfStream() const { return endOfStream_; }
  // Under the lock: the end-of-stream rule of an output lock; true when the
  // call ends with UMC_ERR_END_OF_STREAM.
  [[nodiscard]] bool EndsAtEndOfStream();
  // Under the lock: hands the sample to data.
  static void Deliver(const Descriptor& sample, MediaData* data);

  Mutex lock_;

 private:
  void EmptyRing();
  bool Wraps() const;
  std::uint64_t ContiguousRoom() const;
  Status Commit(MediaData* data);
  void PadNewestToRingEnd();

  MemID block_ = kNoMemID;
  std::uint8_t* base_ = nullptr;
  std::uint64_t size_ = 0;
  std::uint64_t writePosition_ = 0;
  std::uint64_t readPosition_ = 0;
  std::uint64_t freeBytes_ = 0;
  std::uint64_t queuedBytes_ = 0;
  std::uint64_t minimumInput_ = 0;
  Descriptor* head_ = nullptr;
  Descriptor* tail_ = nullptr;
  bool endOfStream_ = false;
  bool outputLockedAfterEnd_ = false;
};

}  // namespace UMC
