#pragma once
// The encode and remux engines' working memory: a byte buffer taken straight
// from the system in whole 64 KiB units, so large buffers (file-writer
// caches, index tables, conversion buffers) are page-aligned and stay out of
// the heap. An offset moves the start of the data: GetPointer is the start
// plus the offset and GetLength the length minus it. This is not the
// browser's IYolByteBuffer.
// Threads: no lock; the owner serialises all use.

#include "platform/com/Unknown.h"

// The unit in which buffers reserve memory.
constexpr INT BYTE_BUFFER_GRANULARITY = 65536;

struct IByteBuffer : IUnknown {
  virtual BYTE* GetPointer() noexcept = 0;
  virtual INT GetLength() noexcept = 0;
  virtual INT GetCapacity() noexcept = 0;
  // E_INVALIDARG, nothing changed, outside 0 to the length.
  [[nodiscard]] virtual HRESULT SetOffset(INT offset) noexcept = 0;
  virtual INT GetOffset() noexcept = 0;
  // Within the capacity: keeps the contents, the offset becomes 0. Above it:
  // allocates anew without keeping the contents. E_INVALIDARG for a negative
  // length or one whose rounding overflows.
  [[nodiscard]] virtual HRESULT SetLength(INT length) noexcept = 0;
  // Frees any memory and reserves the size rounded up to whole units;
  // E_INVALIDARG as SetLength, E_OUTOFMEMORY when the system refuses.
  [[nodiscard]] virtual HRESULT Allocate(INT size) noexcept = 0;
  [[nodiscard]] virtual HRESULT Free() noexcept = 0;

 protected:
  ~IByteBuffer() = default;
};
PLATFORM_INTERFACE_ID(IByteBuffer, "D9413A42-F078-4392-AD98-7031363B91DF");

// A buffer of size bytes (Allocate's results); nothing is handed out on failure.
[[nodiscard]] HRESULT CreateByteBuffer(IByteBuffer** out, INT size);
