/*
 * Writes bytes one after another into a fixed-size block that the caller owns and must keep alive
 * until Close or another Init. Init sets the block, its size and a position of 0. PutData and
 * SetPosition then move that position and keep it between 0 and the size, and GetPosition reports
 * it as two 32-bit halves.
 */
#include "ZemMuxer/writers/CMemWriter.h"

#include <cstring>

namespace UMC {

Status CMemWriter::Init(DataWriterParams* params) {
  const auto* memParams = dynamic_cast<CMemWriterParams*>(params);
  if (memParams == nullptr) return UMC_ERR_NULL_PTR;
  block_ = memParams->block;
  // A null block or a negative size becomes size 0, so no later write can fit.
  size_ = memParams->block != nullptr && memParams->size > 0 ? memParams->size : 0;
  position_ = 0;
  return UMC_OK;
}

Status CMemWriter::Close() {
  block_ = nullptr;
  size_ = position_ = 0;
  return UMC_OK;
}

// size carries the bytes asked for on entry and the bytes written on return. A write is all or
// nothing: with 10 bytes left, asking for 12 copies none and leaves size at 0.
Status CMemWriter::PutData(const void* data, std::int64_t& size) {
  const std::int64_t asked = size;
  size = 0;
  if (asked <= 0) return UMC_OK;
  // Comparing with the room left, instead of adding asked to position_, keeps a huge request from
  // overflowing the sum.
  if (block_ == nullptr || data == nullptr || asked > size_ - position_) return UMC_ERR_FAILED;
  std::memcpy(block_ + position_, data, static_cast<std::size_t>(asked));
  position_ += asked;
  size = asked;
  return UMC_OK;
}

Status CMemWriter::SetPosition(std::uint32_t low, const std::uint32_t* high, SeekOrigin origin) {
  if (block_ == nullptr) return UMC_ERR_NOT_INITIALIZED;
  if (high != nullptr && *high != 0) return UMC_ERR_UNSUPPORTED;
  std::int64_t target = 0;
  switch (origin) {
    case SeekOrigin::Begin:
      target = low;
      break;
    case SeekOrigin::Current:
      // low counts as signed here, so 0xFFFFFFFC moves 4 bytes back.
      target = position_ + static_cast<std::int32_t>(low);
      break;
    case SeekOrigin::End:
      if (low != 0) return UMC_ERR_FAILED;
      target = size_;
      break;
  }
  if (target < 0 || target > size_) return UMC_ERR_FAILED;
  position_ = target;
  return UMC_OK;
}

Status CMemWriter::GetPosition(std::uint32_t* low, std::uint32_t* high) {
  if (block_ == nullptr) return UMC_ERR_NOT_INITIALIZED;
  if (low == nullptr) return UMC_ERR_NULL_PTR;
  *low = static_cast<std::uint32_t>(position_);
  if (high != nullptr) *high = static_cast<std::uint32_t>(static_cast<std::uint64_t>(position_) >> 32);
  return UMC_OK;
}

}  // namespace UMC
