#pragma once
// The browser core's byte buffer: a 16-byte aligned block of which the bytes
// from the offset to the size are visible. Finder conditions, thumbnails and
// the stores carry bytes in it. Not the encode family's buffer of the same
// name: the interface id differs and nothing else is shared.
//
// Threads: no lock; one thread at a time. Only the reference count is atomic.

#include "platform/com/Unknown.h"

struct IByteBuffer : IUnknown {
  // The first visible byte; never null once a block is allocated, also for a
  // size of 0.
  virtual BYTE* GetData() noexcept = 0;
  // The visible bytes: size - offset.
  virtual ULONG GetLength() noexcept = 0;
  virtual ULONG GetCapacity() noexcept = 0;
  // E_INVALIDARG, and the offset stays, for an offset past the size.
  [[nodiscard]] virtual HRESULT SetOffset(ULONG offset) noexcept = 0;
  virtual ULONG GetOffset() noexcept = 0;
  // Within the capacity the bytes stay and the offset becomes 0; a larger
  // size allocates a new block and the old bytes are lost.
  [[nodiscard]] virtual HRESULT SetSize(ULONG size) noexcept = 0;
  // Drops the old block and makes one of size bytes, all zero, at offset 0.
  // E_OUTOFMEMORY leaves the buffer empty.
  [[nodiscard]] virtual HRESULT Allocate(ULONG size) noexcept = 0;
  // Drops the block: no data, size, capacity and offset 0.
  virtual void Free() noexcept = 0;

 protected:
  ~IByteBuffer() = default;
};
PLATFORM_INTERFACE_ID(IByteBuffer, "68E50799-1BF1-42EC-9211-A034884169DE");
