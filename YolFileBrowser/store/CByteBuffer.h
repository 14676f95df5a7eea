#pragma once
// The browser core's IByteBuffer, made by CreateByteBuffer.

#include <cstddef>
#include <memory>

#include "YolByteBuffer.h"
#include "platform/com/ComObject.h"

// A buffer of size bytes, all zero. E_OUTOFMEMORY when memory runs out; out is
// written only on success.
[[nodiscard]] HRESULT CreateByteBuffer(IByteBuffer** out, ULONG size);

class CByteBuffer final : public platform::ComObject<IByteBuffer> {
 public:
  static constexpr std::size_t kAlignment = 16;

  BYTE* GetData() noexcept override { return data_ ? data_ + offset_ : nullptr; }
  ULONG GetLength() noexcept override { return size_ - offset_; }
  ULONG GetCapacity() noexcept override { return capacity_; }
  HRESULT SetOffset(ULONG offset) noexcept override;
  ULONG GetOffset() noexcept override { return offset_; }
  HRESULT SetSize(ULONG size) noexcept override;
  HRESULT Allocate(ULONG size) noexcept override;
  void Free() noexcept override;

 private:
  std::unique_ptr<BYTE[]> block_;
  BYTE* data_ = nullptr;
  ULONG size_ = 0;
  ULONG capacity_ = 0;
  ULONG offset_ = 0;
};
