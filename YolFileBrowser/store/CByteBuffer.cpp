/*
 * Keeps an aligned block of bytes whose visible part starts at a movable offset. Allocate replaces
 * the block, while SetSize reuses it when it is large enough.
 */
#include "YolFileBrowser/store/CByteBuffer.h"

#include <cstdint>
#include <new>
#include "platform/com/Boundary.h"

HRESULT CreateByteBuffer(IByteBuffer** out, ULONG size) {
  return platform::CreateComObject<CByteBuffer>(out, [size](CByteBuffer& buffer) { return buffer.Allocate(size); });
}

HRESULT CByteBuffer::SetOffset(ULONG offset) noexcept {
  // Past the size the visible length would wrap to nearly 4 GiB.
  if (offset > size_) return E_INVALIDARG;
  offset_ = offset;
  return S_OK;
}

HRESULT CByteBuffer::SetSize(ULONG size) noexcept {
  // Reuse keeps the old bytes, without zeroing them, and leaves the capacity as it was.
  if (data_ && size <= capacity_) {
    offset_ = 0;
    size_ = size;
    return S_OK;
  }
  return Allocate(size);
}

HRESULT CByteBuffer::Allocate(ULONG size) noexcept try {
  // The old block goes first, so a failed allocation leaves an empty buffer.
  Free();
  // The 15 spare bytes leave room to round the start up: an address ending in 0x8 moves on by 8.
  const std::size_t blockSize = kAlignment + std::size_t{size} - 1;
  std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[blockSize]());
  if (!block) return E_OUTOFMEMORY;
  const auto address = reinterpret_cast<std::uintptr_t>(block.get());
  const std::uintptr_t aligned = (address + kAlignment - 1) & ~std::uintptr_t{kAlignment - 1};
  data_ = block.get() + (aligned - address);
  block_ = std::move(block);
  size_ = size;
  capacity_ = size;
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

void CByteBuffer::Free() noexcept {
  block_.reset();
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
  offset_ = 0;
}
