#pragma once
// The receiver side of the framework: a MediaReceiver accepts samples
// (lock room, fill it, commit it); a MediaBuffer also hands them out again
// (lock the oldest, consume it). Neither locks by itself; the sample
// buffers that implement them serialise their own calls.

#include <cstdint>
#include <memory>

#include "ZemMuxer/framework/MemoryAllocator.h"
#include "common/media/MediaData.h"

namespace UMC {

class MediaReceiverParams {
 public:
  static const char* ClassName() { return "MediaReceiverParams"; }
  virtual bool TryCast(ClassNameFunction name) const { return name == &ClassName; }
  virtual bool IsKindOf(ClassNameFunction name) const { return SameClassName(name, ClassName()); }
  virtual ~MediaReceiverParams() = default;
};

class MediaBufferParams : public MediaReceiverParams {
 public:
  static const char* ClassName() { return "MediaBufferParams"; }
  bool TryCast(ClassNameFunction name) const override {
    return name == &ClassName || MediaReceiverParams::TryCast(name);
  }
  bool IsKindOf(ClassNameFunction name) const override {
    return SameClassName(name, ClassName()) || MediaReceiverParams::IsKindOf(name);
  }

  std::uint64_t preferredInputSize = 0;
  std::uint32_t numberOfFrames = 0;
  std::uint64_t preferredOutputSize = 0;
  // Not owned; null: the buffer makes a DefaultMemoryAllocator of its own.
  MemoryAllocator* memoryAllocator = nullptr;
};

class MediaReceiver {
 public:
  static const char* ClassName() { return "MediaReceiver"; }

  MediaReceiver() = default;
  MediaReceiver(const MediaReceiver&) = delete;
  MediaReceiver& operator=(const MediaReceiver&) = delete;

  virtual bool TryCast(ClassNameFunction name) const { return name == &ClassName; }
  virtual bool IsKindOf(ClassNameFunction name) const { return SameClassName(name, ClassName()); }
  virtual ~MediaReceiver() = default;

  virtual Status Init(MediaReceiverParams* params) = 0;
  virtual Status Close() { return UMC_OK; }
  // Room for the next sample: the data gets a buffer and no data.
  virtual Status LockInputBuffer(MediaData* data) = 0;
  // Commits the sample written into the locked room. A status of
  // UMC_ERR_END_OF_STREAM marks the end of the stream (data may be null then).
  virtual Status UnLockInputBuffer(MediaData* data, Status status) = 0;
  virtual Status Reset() { return UMC_OK; }
};

class MediaBuffer : public MediaReceiver {
 public:
  static const char* ClassName() { return "MediaBuffer"; }
  bool TryCast(ClassNameFunction name) const override { return name == &ClassName || MediaReceiver::TryCast(name); }
  bool IsKindOf(ClassNameFunction name) const override {
    return SameClassName(name, ClassName()) || MediaReceiver::IsKindOf(name);
  }

  // Takes the parameters' allocator, or makes one of its own.
  // UMC_ERR_NULL_PTR for parameters that are not MediaBufferParams.
  Status Init(MediaReceiverParams* params) override;
  Status Close() override;
  // The oldest sample, attached to data; it stays queued until unlocked.
  virtual Status LockOutputBuffer(MediaData* data) = 0;
  // Drops what the caller consumed of the locked sample: the data's
  // BufferSize minus its DataSize.
  virtual Status UnLockOutputBuffer(MediaData* data) = 0;
  // False when a sample of that many bytes could never be committed, so
  // waiting for room would wait for ever.
  virtual bool CanEverHold(std::uint64_t) const { return true; }

 protected:
  MemoryAllocator* allocator_ = nullptr;

 private:
  std::unique_ptr<MemoryAllocator> ownAllocator_;
};

// The parameters as MediaBufferParams, recognised by class or by name (a
// record made by another library); null otherwise.
const MediaBufferParams* AsMediaBufferParams(const MediaReceiverParams* params);

}  // namespace UMC
