/*
 * Queues samples in a ring of memory between a producer and a consumer. LockInputBuffer lends the
 * room at writePosition_, the producer fills it, and UnLockInputBuffer commits the sample and
 * links its descriptor behind tail_. LockOutputBuffer lends the sample at head_, and
 * UnLockOutputBuffer works out from the data left over how much was taken and frees that much.
 * Both sides share the positions and freeBytes_, which change together under lock_. Init has to
 * succeed first: while base_ is null, the input and output calls are turned away.
 */
#include "ZemMuxer/samplebuffer/SampleBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace UMC {

namespace {

// A descriptor follows its sample at the next multiple of this, and every
// slot (sample, descriptor, padding) is a multiple of it.
constexpr std::uint64_t kSlotAlignment = 128;
// Held back from the room handed out: a descriptor and its alignment.
constexpr std::uint64_t kDescriptorAllowance = 184;
// The room a commit needs beyond the data, so that the descriptor never
// crosses the ring's end.
constexpr std::uint64_t kCommitMargin = 312;
constexpr std::uint32_t kMinimumFrames = 3;

// Rounding up the descriptor's start and then the slot's end can add 127 bytes each, and the
// descriptor itself takes 56, so 310 bytes in the worst case.
static_assert(kCommitMargin >= (kSlotAlignment - 1) + (kSlotAlignment - 1) + 56);

std::uint64_t AlignUp(std::uint64_t value) { return (value + kSlotAlignment - 1) & ~(kSlotAlignment - 1); }

// a * b, or false when it does not fit in 64 bits.
[[nodiscard]] bool Multiply(std::uint64_t a, std::uint64_t b, std::uint64_t& product) {
  return !__builtin_mul_overflow(a, b, &product);
}

}  // namespace

Status SampleBuffer::Init(MediaReceiverParams* params) {
  const MediaBufferParams* bufferParams = AsMediaBufferParams(params);
  if (bufferParams == nullptr) return UMC_ERR_NULL_PTR;
  // The parameters are checked before the old ring is closed, so a call refused here leaves that
  // ring as it was.
  if (bufferParams->numberOfFrames == 0 || bufferParams->preferredInputSize == 0) return UMC_ERR_INIT;
  const MediaBufferParams copy = *bufferParams;
  Close();
  if (const Status status = MediaBuffer::Init(params); status != UMC_OK) return status;
  if (lock_.Init() != UMC_OK) return UMC_ERR_INIT;

  const std::uint64_t largest = std::max(copy.preferredInputSize, copy.preferredOutputSize);
  const std::uint64_t frames = std::max(copy.numberOfFrames, kMinimumFrames);
  std::uint64_t size = 0;
  // Each step is checked for overflow before its result is used. An input size of 1000, an output
  // size of 500 and 2 frames give (1000 + 184) * 3 = 3552 bytes.
  if (largest > UINT64_MAX - kDescriptorAllowance || !Multiply(largest + kDescriptorAllowance, frames, size) ||
      size > UINT64_MAX - kSlotAlignment) {
    return UMC_ERR_ALLOC;
  }
  MemID block = kNoMemID;
  if (allocator_->Alloc(&block, size + kSlotAlignment, 1) != UMC_OK) return UMC_ERR_ALLOC;
  auto* memory = static_cast<std::uint8_t*>(allocator_->Lock(block));
  if (memory == nullptr) {
    allocator_->Free(block);
    return UMC_ERR_ALLOC;
  }
  block_ = block;
  const auto address = reinterpret_cast<std::uintptr_t>(memory);
  // The base moves up by at most 127 bytes, within the 128 allocated on top, so that offsets that
  // are multiples of 128 are aligned addresses for the descriptors.
  base_ = memory + (AlignUp(address) - address);
  size_ = size;
  minimumInput_ = copy.preferredInputSize;
  EmptyRing();
  endOfStream_ = outputLockedAfterEnd_ = false;
  return UMC_OK;
}

Status SampleBuffer::Close() {
  if (block_ != kNoMemID) {
    allocator_->Unlock(block_);
    allocator_->Free(block_);
    block_ = kNoMemID;
  }
  base_ = nullptr;
  // The size goes to 0 before EmptyRing, which takes the number of free bytes from it.
  size_ = 0;
  EmptyRing();
  return MediaBuffer::Close();
}

void SampleBuffer::EmptyRing() {
  writePosition_ = readPosition_ = 0;
  freeBytes_ = size_;
  queuedBytes_ = 0;
  head_ = tail_ = nullptr;
}

Status SampleBuffer::Reset() {
  ScopedMutexLock hold(lock_);
  EmptyRing();
  endOfStream_ = outputLockedAfterEnd_ = false;
  return UMC_OK;
}

// Taking the lock is the whole wait. The queue and the end-of-stream mark stay, and calls that
// start later run as usual.
Status SampleBuffer::Stop() {
  ScopedMutexLock hold(lock_);
  return UMC_OK;
}

// More bytes are in use than lie before the write position only when the used part runs over the
// ring's end. A full ring with writePosition_ 0 counts as wrapped, which tells it from an empty
// one.
bool SampleBuffer::Wraps() const { return writePosition_ < size_ - freeBytes_; }

std::uint64_t SampleBuffer::ContiguousRoom() const { return Wraps() ? freeBytes_ : size_ - writePosition_; }

bool SampleBuffer::CanEverHold(std::uint64_t size) const { return size <= size_ && size_ - size >= kCommitMargin; }

// Gives the unused bytes at the ring's end to the newest sample's slot, so that releasing that
// sample brings readPosition_ back to the base. Needs a queued sample.
void SampleBuffer::PadNewestToRingEnd() {
  const std::uint64_t padding = size_ - writePosition_;
  tail_->slotSize += padding;
  freeBytes_ -= padding;
  writePosition_ = 0;
}

Status SampleBuffer::LockInputBuffer(MediaData* data) {
  if (data == nullptr) return UMC_ERR_NULL_PTR;
  if (base_ == nullptr) return UMC_ERR_NOT_INITIALIZED;
  ScopedMutexLock hold(lock_);
  // Takes at most two passes. With 3552 bytes, minimumInput_ 1000, readPosition_ 1408 and
  // writePosition_ 2560, the room of 992 is below the 1312 needed; padding leaves 1408 free bytes
  // at the base, and the second pass lends 1224 of them.
  for (;;) {
    const std::uint64_t room = ContiguousRoom();
    if (room >= minimumInput_ + kCommitMargin) {
      data->AttachBuffer(base_ + writePosition_, room - kDescriptorAllowance);
      return UMC_OK;
    }
    if (Wraps()) return UMC_ERR_NOT_ENOUGH_BUFFER;
    if (tail_ == nullptr) {
      EmptyRing();
      data->AttachBuffer(base_, freeBytes_ - kDescriptorAllowance);
      return UMC_OK;
    }
    PadNewestToRingEnd();
  }
}

Status SampleBuffer::UnLockInputBuffer(MediaData* data, Status status) {
  if (status != UMC_OK) {
    if (base_ == nullptr) return UMC_ERR_NOT_INITIALIZED;
    ScopedMutexLock hold(lock_);
    // Any status but UMC_OK ends the stream; data that comes with it is still committed below.
    endOfStream_ = true;
    if (data == nullptr) return UMC_OK;
  }
  if (data == nullptr) return UMC_ERR_NULL_PTR;
  if (base_ == nullptr) return UMC_ERR_NOT_INITIALIZED;
  ScopedMutexLock hold(lock_);
  return Commit(data);
}

Status SampleBuffer::Commit(MediaData* data) {
  const std::uint64_t size = data->DataSize();
  std::uint64_t room = ContiguousRoom();
  if (room < minimumInput_) return UMC_ERR_NOT_ENOUGH_BUFFER;
  // Only data written into the room handed out can be committed.
  if (data->DataStart() != base_ + writePosition_ || size > room - std::min(room, kDescriptorAllowance)) {
    return UMC_ERR_FAILED;
  }
  if (!CanEverHold(size)) return UMC_ERR_ALLOC;
  // The producer was lent room - 184 bytes, but a commit in place needs size + 312. Of 1000 bytes
  // of room 816 are lent: a sample of 688 bytes stays in place, one of 700 has to move.
  if (room < size + kCommitMargin) {
    // The sample was written at the ring's end but its descriptor does not
    // fit there: it moves to the base when the oldest sample has left
    // enough room before itself, else the producer tries again later.
    if (Wraps()) return UMC_ERR_NOT_ENOUGH_BUFFER;
    const std::uint64_t roomAtBase = tail_ != nullptr ? readPosition_ : size_;
    if (roomAtBase < size + kCommitMargin) return UMC_ERR_NOT_ENOUGH_BUFFER;
    std::uint8_t* const written = base_ + writePosition_;
    if (tail_ != nullptr) {
      PadNewestToRingEnd();
    } else {
      EmptyRing();
    }
    // Source and target can overlap when the ring was empty, hence memmove.
    std::memmove(base_, written, size);
    room = ContiguousRoom();
  }

  // With writePosition_ 256 and 1000 bytes of data, the descriptor goes to 1280, its end at 1336
  // is rounded up to 1408, and the slot takes 1152 bytes.
  const std::uint64_t descriptorOffset = AlignUp(writePosition_ + size);
  const std::uint64_t slotSize = AlignUp(descriptorOffset + sizeof(Descriptor)) - writePosition_;
  auto* descriptor = new (base_ + descriptorOffset) Descriptor{};
  data->GetTimes(descriptor->startTime, descriptor->endTime);
  descriptor->frameType = data->GetFrameType();
  descriptor->dataSize = size;
  descriptor->slotSize = slotSize;
  descriptor->data = base_ + writePosition_;
  descriptor->next = nullptr;
  if (tail_ != nullptr) {
    tail_->next = descriptor;
  } else {
    head_ = descriptor;
  }
  tail_ = descriptor;

  writePosition_ += slotSize;
  if (writePosition_ == size_) writePosition_ = 0;
  freeBytes_ -= slotSize;
  queuedBytes_ += size;
  return UMC_OK;
}

// After the end, the first lock with a sample queued still delivers it and sets the mark. A second
// lock without an unlock in between finds the mark, drops all that is queued and reports the end.
bool SampleBuffer::EndsAtEndOfStream() {
  if (!endOfStream_) return false;
  if (outputLockedAfterEnd_ || head_ == nullptr) {
    // The stream stays ended: every further lock answers the same.
    EmptyRing();
    return true;
  }
  outputLockedAfterEnd_ = true;
  return false;
}

void SampleBuffer::Deliver(const Descriptor& sample, MediaData* data) {
  data->AttachBuffer(sample.data, sample.dataSize);
  data->SetDataSize(sample.dataSize);
  data->SetTimes(sample.startTime, sample.endTime);
  // A type outside this range is not passed on to the consumer.
  if (sample.frameType >= I_PICTURE && sample.frameType <= OTHER_PICTURE) data->SetFrameType(sample.frameType);
}

Status SampleBuffer::LockOutputBuffer(MediaData* data) {
  if (data == nullptr) return UMC_ERR_NULL_PTR;
  if (base_ == nullptr) return UMC_ERR_NOT_INITIALIZED;
  ScopedMutexLock hold(lock_);
  if (EndsAtEndOfStream()) return UMC_ERR_END_OF_STREAM;
  if (head_ == nullptr) return UMC_ERR_NOT_ENOUGH_DATA;
  Deliver(*head_, data);
  return UMC_OK;
}

Status SampleBuffer::UnLockOutputBuffer(MediaData* data) {
  if (data == nullptr) return UMC_ERR_NULL_PTR;
  if (base_ == nullptr) return UMC_ERR_NOT_INITIALIZED;
  ScopedMutexLock hold(lock_);
  // Clearing the mark lets the next lock deliver a sample instead of reporting the end.
  if (endOfStream_) outputLockedAfterEnd_ = false;
  if (head_ == nullptr) return UMC_ERR_FAILED;
  // The consumer tells what it took by shrinking the data: 1000 bytes delivered and 400 left mean
  // 600 consumed. When nothing was consumed, the sample stays at the head and is delivered again.
  const std::uint64_t consumed = data->BufferSize() - data->DataSize();
  if (consumed == 0) return UMC_OK;
  if (consumed > head_->dataSize) return UMC_ERR_FAILED;
  if (consumed < head_->dataSize) {
    head_->data += consumed;
    head_->dataSize -= consumed;
    // The slot shrinks with the data, so that the final release frees just the rest: 1152 bytes
    // less 600 leave 552.
    head_->slotSize -= consumed;
    head_->startTime = data->GetStartTime();
    readPosition_ += consumed;
    freeBytes_ += consumed;
    queuedBytes_ -= consumed;
    return UMC_OK;
  }
  readPosition_ += head_->slotSize;
  if (readPosition_ == size_) readPosition_ = 0;
  freeBytes_ += head_->slotSize;
  queuedBytes_ -= head_->dataSize;
  // The descriptor lies in bytes already counted as free; it can still be read because no commit
  // runs before the lock is released.
  head_ = head_->next;
  if (head_ == nullptr) tail_ = nullptr;
  return UMC_OK;
}

}  // namespace UMC
