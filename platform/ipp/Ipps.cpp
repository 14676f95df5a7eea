/*
 * Implements aligned allocation and simple byte work on one-dimensional buffers. The operations on
 * existing buffers refuse null pointers and lengths of 0 or below through CheckRange, and touch
 * memory only once that passes.
 */
#include "platform/ipp/Ipps.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kAlignment = 64;

IppStatus CheckRange(const void* pointer, IppSizeL length) {
  if (pointer == nullptr) return ippStsNullPtrErr;
  return length > 0 ? ippStsNoErr : ippStsSizeErr;
}

}  // namespace

Ipp8u* ippsMalloc_8u_L(IppSizeL length) {
  if (length <= 0) return nullptr;
  void* block = nullptr;
  // posix_memalign wants a power of two that is a multiple of the pointer size, which 64 is; its
  // blocks go back through free, as ippsFree does.
  if (posix_memalign(&block, kAlignment, static_cast<std::size_t>(length)) != 0) return nullptr;
  return static_cast<Ipp8u*>(block);
}

void ippsFree(void* block) { std::free(block); }

IppStatus ippsZero_8u_L(Ipp8u* destination, IppSizeL length) {
  const IppStatus status = CheckRange(destination, length);
  if (status == ippStsNoErr) std::memset(destination, 0, static_cast<std::size_t>(length));
  return status;
}

IppStatus ippsCopy_8u_L(const Ipp8u* source, Ipp8u* destination, IppSizeL length) {
  if (source == nullptr) return ippStsNullPtrErr;
  const IppStatus status = CheckRange(destination, length);
  if (status == ippStsNoErr) std::memcpy(destination, source, static_cast<std::size_t>(length));
  return status;
}

IppStatus ippsSwapBytes_16u_I(Ipp16u* values, IppSizeL length) {
  const IppStatus status = CheckRange(values, length);
  if (status != ippStsNoErr) return status;
  for (IppSizeL index = 0; index < length; ++index) {
    // 0x1234 shifts to 0x123400 as an int; the cast drops the top byte and leaves 0x3412.
    values[index] = static_cast<Ipp16u>((values[index] << 8) | (values[index] >> 8));
  }
  return status;
}
