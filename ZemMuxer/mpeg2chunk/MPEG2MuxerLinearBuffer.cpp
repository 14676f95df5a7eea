/*
 * Queues access units in a byte ring and hands them out again as contiguous chunks. The producer
 * calls LockInputBuffer, copies its bytes and calls Commit; the consumer calls FirstSample or
 * GetChunk, writes the bytes without holding the lock and then calls ConsumeChunk. Positions are
 * offsets from the end of the guard area. A write position below the read position means the ring
 * has wrapped, while equal positions count as unwrapped.
 */
#include "ZemMuxer/mpeg2chunk/MPEG2MuxerLinearBuffer.h"

#include <cstring>
#include <new>

namespace UMC {

namespace {

const MPEG2MuxerLinearBufferParams* AsLinearBufferParams(const MediaReceiverParams* params) {
  if (params == nullptr || !params->IsKindOf(&MPEG2MuxerLinearBufferParams::ClassName)) return nullptr;
  return static_cast<const MPEG2MuxerLinearBufferParams*>(params);
}

}  // namespace

Status MPEG2MuxerLinearBuffer::Init(const MediaReceiverParams* params) {
  const MPEG2MuxerLinearBufferParams* own = AsLinearBufferParams(params);
  if (own == nullptr) return UMC_ERR_NULL_PTR;
  if (own->bufferSize == 0 || own->inputSize == 0 || own->descriptorCount == 0) return UMC_ERR_INVALID_PARAMS;
  Close();
  if (lock_.Init() != UMC_OK) return UMC_ERR_ALLOC;
  // The guard comes first in the allocation, so offsets from -kGuardSize up to bufferSize_ are
  // addressable through At.
  area_.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(own->bufferSize) + kGuardSize]);
  if (!area_) return UMC_ERR_ALLOC;
  bufferSize_ = own->bufferSize;
  inputSize_ = own->inputSize;
  alignmentMask_ = own->alignmentMask;
  try {
    descriptors_.resize(own->descriptorCount);
  } catch (const std::bad_alloc&) {
    Close();
    return UMC_ERR_ALLOC;
  }
  return UMC_OK;
}

// Takes no lock, so no other thread may be using the buffer meanwhile.
Status MPEG2MuxerLinearBuffer::Close() {
  area_.reset();
  descriptors_.clear();
  bufferSize_ = inputSize_ = 0;
  alignmentMask_ = 0;
  endOfStream_ = false;
  Reset();
  return UMC_OK;
}

// Leaves the memory, the sizes and the end-of-stream mark alone; Close clears those.
void MPEG2MuxerLinearBuffer::Reset() {
  for (MPEG2SampleDescriptor& descriptor : descriptors_) descriptor = MPEG2SampleDescriptor{};
  queued_ = 0;
  available_ = 0;
  writePosition_ = readPosition_ = tailUnused_ = 0;
  lastEndTime_ = kNoTime;
}

Status MPEG2MuxerLinearBuffer::LockInputBuffer(MediaData* data) {
  if (data == nullptr) return UMC_ERR_NULL_PTR;
  ScopedMutexLock hold(lock_);
  if (!area_) return UMC_ERR_NOT_INITIALIZED;
  // The free end of the ring is given up when it cannot hold the largest expected unit. With
  // bufferSize_ 1000, inputSize_ 200, writePosition_ 850 and readPosition_ 300, the last 150 bytes
  // become tailUnused_ and writing restarts at 0, with room up to 300.
  if (writePosition_ >= readPosition_ && bufferSize_ - writePosition_ < inputSize_) {
    if (readPosition_ <= inputSize_) return UMC_ERR_NOT_ENOUGH_BUFFER;
    tailUnused_ = bufferSize_ - writePosition_;
    writePosition_ = 0;
  }
  const bool wrapped = writePosition_ < readPosition_;
  // The extra byte keeps a wrapped write position from catching up with the read position, which
  // would look like an unwrapped ring.
  if (wrapped && readPosition_ - writePosition_ < inputSize_ + 1) {
    data->AttachBuffer(At(writePosition_), 0);
    return UMC_ERR_NOT_ENOUGH_BUFFER;
  }
  const std::int64_t end = wrapped ? readPosition_ : bufferSize_;
  return data->AttachBuffer(At(writePosition_), static_cast<std::uint64_t>(end - writePosition_));
}

Status MPEG2MuxerLinearBuffer::Commit(std::uint32_t size, const MPEG2SampleEntry& entry) {
  ScopedMutexLock hold(lock_);
  if (!area_) return UMC_ERR_NOT_INITIALIZED;
  const bool wrapped = writePosition_ < readPosition_;
  if ((wrapped && writePosition_ + size >= readPosition_) || (!wrapped && writePosition_ + size > bufferSize_))
    return UMC_ERR_FAILED;
  // Growing the list leaves the existing nodes in place, and one spare node remains after the one
  // filled below.
  if (queued_ + 1 >= descriptors_.size()) {
    try {
      descriptors_.emplace_back();
    } catch (const std::bad_alloc&) {
      return UMC_ERR_ALLOC;
    }
  }
  MPEG2SampleDescriptor& descriptor = *std::next(descriptors_.begin(), static_cast<std::ptrdiff_t>(queued_));
  descriptor.data = At(writePosition_);
  descriptor.size = size;
  descriptor.pts = entry.pts;
  descriptor.dts = entry.dts;
  descriptor.duration = entry.duration;
  descriptor.flags = entry.flags;
  descriptor.accessUnitOffset = entry.accessUnitOffset;
  // A stamp of 0 is a real time; only -1 means none.
  descriptor.time = entry.dts >= 0 ? entry.dts : entry.pts >= 0 ? entry.pts : lastEndTime_;
  // Kept for a following sample without stamps: after a sample at 2.0 s lasting 0.04 s, it is
  // scheduled at 2.04 s.
  lastEndTime_ = descriptor.time + descriptor.duration;
  ++queued_;
  writePosition_ += size;
  available_ += size;
  return UMC_OK;
}

void MPEG2MuxerLinearBuffer::SetEndOfStream() {
  ScopedMutexLock hold(lock_);
  endOfStream_ = true;
}

// Joins the unread end of the ring to its start; the caller holds the lock. With bufferSize_ 1000,
// tailUnused_ 150 and readPosition_ 800, usedEnd is 850, so the 50 bytes move to offsets -50 to -1
// and reading goes on at -50.
void MPEG2MuxerLinearBuffer::MoveTailIntoGuard() {
  const std::int64_t usedEnd = bufferSize_ - tailUnused_;
  const std::int64_t length = usedEnd - readPosition_;
  std::memmove(At(-length), At(readPosition_), static_cast<std::size_t>(length));
  const std::int64_t shift = -usedEnd;
  for (auto node = descriptors_.begin(); node != std::next(descriptors_.begin(), static_cast<std::ptrdiff_t>(queued_));
       ++node) {
    const std::int64_t offset = OffsetOf(node->data);
    // Only units in the moved range shift; those queued after the wrap already lie at the ring's
    // start.
    if (offset >= readPosition_ && offset < usedEnd) node->data = At(offset + shift);
  }
  readPosition_ = -length;
  tailUnused_ = 0;
}

Status MPEG2MuxerLinearBuffer::GetChunk(std::uint32_t wanted, MPEG2Chunk& chunk) {
  ScopedMutexLock hold(lock_);
  if (queued_ == 0) return UMC_ERR_NOT_ENOUGH_DATA;
  // With an alignment mask a short queue can still give a chunk, because a flagged unit may end it
  // early, so the loop has to decide.
  if (available_ < wanted && !endOfStream_ && alignmentMask_ == 0) return UMC_ERR_NOT_ENOUGH_DATA;
  // The bytes moved are fewer than wanted, so a wanted of up to kGuardSize fits the guard.
  if (readPosition_ > writePosition_ && bufferSize_ - tailUnused_ - readPosition_ < wanted) MoveTailIntoGuard();

  auto node = descriptors_.begin();
  chunk = MPEG2Chunk{};
  chunk.time = node->time;
  chunk.data = node->data;
  std::uint32_t summed = 0;
  for (std::size_t index = 0; index < queued_; ++index, ++node) {
    // A flagged unit may open a chunk, hence index > 0; it ends only a chunk that already holds an
    // earlier unit.
    if (index > 0 && (node->flags & alignmentMask_) != 0) {
      chunk.size = summed;
      return UMC_OK;
    }
    // The chunk's stamps belong to the first access unit that begins in it.
    if (chunk.pts < 0 && node->pts >= 0 && node->accessUnitOffset < wanted - summed) {
      chunk.pts = node->pts;
      chunk.dts = node->dts;
      // Behind a 100-byte remainder without a PTS, a unit whose own offset is 4 gives 104.
      chunk.accessUnitOffset = summed + node->accessUnitOffset;
    }
    // Units passed so far were each smaller than the room left, so the subtraction cannot go below
    // 0.
    if (node->size >= wanted - summed) {
      chunk.size = wanted;
      return UMC_OK;
    }
    summed += node->size;
  }
  chunk.size = summed;
  return endOfStream_ ? UMC_OK : UMC_ERR_NOT_ENOUGH_DATA;
}

Status MPEG2MuxerLinearBuffer::ConsumeChunk(std::uint32_t written, MPEG2QueueHead* next) {
  ScopedMutexLock hold(lock_);
  while (queued_ > 0 && written > 0) {
    MPEG2SampleDescriptor& first = descriptors_.front();
    if (first.size <= written) {
      written -= first.size;
      available_ -= first.size;
      first = MPEG2SampleDescriptor{};
      // The emptied node moves behind the queued ones for reuse, without any allocation.
      descriptors_.splice(descriptors_.end(), descriptors_, descriptors_.begin());
      --queued_;
      continue;
    }
    // Time advances in proportion to the bytes: 250 of 1000 bytes written from a unit at 2.0 s
    // lasting 0.04 s leave 750 bytes at 2.01 s lasting 0.03 s.
    const double part = static_cast<double>(written) / first.size * first.duration;
    first.time += part;
    first.duration -= part;
    first.size -= written;
    first.data += written;
    available_ -= written;
    // The stamps go with the byte at accessUnitOffset; once that is written, the remainder must
    // not offer them to a second chunk.
    if (first.accessUnitOffset < written) {
      first.pts = first.dts = kNoTime;
      first.accessUnitOffset = 0;
    } else {
      first.accessUnitOffset -= written;
    }
    written = 0;
  }
  // An empty queue brings the read position up to the write position, which also ends a wrapped
  // state.
  readPosition_ = queued_ > 0 ? OffsetOf(descriptors_.front().data) : writePosition_;
  if (next != nullptr) {
    next->status = queued_ > 0 ? UMC_OK : endOfStream_ ? UMC_ERR_END_OF_STREAM : UMC_ERR_NOT_ENOUGH_DATA;
    if (queued_ > 0) next->first = descriptors_.front();
  }
  return UMC_OK;
}

bool MPEG2MuxerLinearBuffer::FirstSample(MPEG2SampleDescriptor& first) {
  ScopedMutexLock hold(lock_);
  if (queued_ == 0) return false;
  first = descriptors_.front();
  return true;
}

bool MPEG2MuxerLinearBuffer::EndOfStream() {
  ScopedMutexLock hold(lock_);
  return endOfStream_;
}

double MPEG2MuxerLinearBuffer::LastEndTime() {
  ScopedMutexLock hold(lock_);
  return lastEndTime_;
}

std::uint32_t MPEG2MuxerLinearBuffer::BytesAvailable() {
  ScopedMutexLock hold(lock_);
  return available_;
}

}  // namespace UMC
