#include "common/media/MediaData.h"

#include <algorithm>
#include <cstring>

#include "platform/ipp/Ipps.h"

namespace UMC {

MediaData::~MediaData() {
  if (ownsBuffer_) ippsFree(bufferStart_);
}

Status MediaData::ReleaseBuffer() {
  if (ownsBuffer_) ippsFree(bufferStart_);
  ownsBuffer_ = false;
  bufferStart_ = dataStart_ = nullptr;
  bufferSize_ = dataSize_ = 0;
  frameType_ = NONE_PICTURE;
  return UMC_OK;
}

Status MediaData::AllocBuffer(std::uint64_t size) {
  ReleaseBuffer();
  if (size == 0) return UMC_OK;
  if (size > static_cast<std::uint64_t>(INT64_MAX)) return UMC_ERR_ALLOC;
  Ipp8u* buffer = ippsMalloc_8u_L(static_cast<IppSizeL>(size));
  if (buffer == nullptr) return UMC_ERR_ALLOC;
  bufferStart_ = dataStart_ = buffer;
  bufferSize_ = size;
  ownsBuffer_ = true;
  return UMC_OK;
}

Status MediaData::AttachBuffer(std::uint8_t* buffer, std::uint64_t size) {
  ReleaseBuffer();
  bufferStart_ = dataStart_ = buffer;
  bufferSize_ = buffer != nullptr ? size : 0;
  return UMC_OK;
}

std::uint64_t MediaData::RoomAfterData() const {
  return bufferSize_ - static_cast<std::uint64_t>(dataStart_ - bufferStart_) - dataSize_;
}

Status MediaData::SetDataSize(std::uint64_t size) {
  if (bufferStart_ == nullptr) return UMC_ERR_NULL_PTR;
  if (size > RoomAfterData() + dataSize_) return UMC_ERR_FAILED;
  dataSize_ = size;
  return UMC_OK;
}

Status MediaData::AdvanceData(std::int64_t bytes) {
  if (bytes >= 0) {
    const auto forward = static_cast<std::uint64_t>(bytes);
    if (forward > dataSize_) return UMC_ERR_FAILED;
    dataStart_ += forward;
    dataSize_ -= forward;
    return UMC_OK;
  }
  // -(bytes + 1) + 1 cannot overflow, even for the smallest value.
  const std::uint64_t backward = static_cast<std::uint64_t>(-(bytes + 1)) + 1;
  if (backward > static_cast<std::uint64_t>(dataStart_ - bufferStart_)) return UMC_ERR_FAILED;
  dataStart_ -= backward;
  dataSize_ += backward;
  return UMC_OK;
}

Status MediaData::GetTimes(double& start, double& end) const {
  start = startTime_;
  end = endTime_;
  return UMC_OK;
}

Status MediaData::SetTimes(double start, double end) {
  startTime_ = start;
  endTime_ = end;
  return UMC_OK;
}

Status MediaData::Reset() {
  dataStart_ = bufferStart_;
  dataSize_ = 0;
  startTime_ = endTime_ = kNoTime;
  frameType_ = NONE_PICTURE;
  attribute_ = 0;
  return UMC_OK;
}

Status MediaData::CopyDataTo(MediaData* target) {
  if (dataStart_ == nullptr) return UMC_ERR_NOT_INITIALIZED;
  if (target == nullptr || target->bufferStart_ == nullptr) return UMC_ERR_NULL_PTR;
  const std::uint64_t bytes = std::min(dataSize_, target->RoomAfterData());
  if (bytes > 0) std::memmove(target->dataStart_ + target->dataSize_, dataStart_, bytes);
  target->dataSize_ += bytes;
  dataStart_ += bytes;
  dataSize_ -= bytes;
  target->startTime_ = startTime_;
  target->endTime_ = endTime_;
  target->frameType_ = frameType_;
  target->attribute_ = attribute_;
  return UMC_OK;
}

}  // namespace UMC
