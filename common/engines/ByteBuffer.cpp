#include "common/engines/ByteBuffer.h"

#include <sys/mman.h>

#include <limits>

#include "platform/com/ComObject.h"

namespace {

class CByteBuffer final : public platform::ComObject<IByteBuffer> {
 public:
  ~CByteBuffer() override { Free(); }

  BYTE* GetPointer() noexcept override { return data_ ? data_ + offset_ : nullptr; }
  INT GetLength() noexcept override { return length_ - offset_; }
  INT GetCapacity() noexcept override { return capacity_; }
  INT GetOffset() noexcept override { return offset_; }

  HRESULT SetOffset(INT offset) noexcept override {
    if (offset < 0 || offset > length_) return E_INVALIDARG;
    offset_ = offset;
    return S_OK;
  }

  HRESULT SetLength(INT length) noexcept override {
    if (length > capacity_) return Allocate(length);
    if (length < 0) return E_INVALIDARG;
    length_ = length;
    offset_ = 0;
    return S_OK;
  }

  HRESULT Allocate(INT size) noexcept override {
    constexpr INT kLargest = std::numeric_limits<INT>::max() / BYTE_BUFFER_GRANULARITY * BYTE_BUFFER_GRANULARITY;
    if (size < 0 || size > kLargest) return E_INVALIDARG;
    Free();
    if (size == 0) return S_OK;
    const INT capacity = (size + BYTE_BUFFER_GRANULARITY - 1) / BYTE_BUFFER_GRANULARITY * BYTE_BUFFER_GRANULARITY;
    void* memory =
        mmap(nullptr, static_cast<std::size_t>(capacity), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return E_OUTOFMEMORY;
    data_ = static_cast<BYTE*>(memory);
    capacity_ = capacity;
    length_ = size;
    return S_OK;
  }

  HRESULT Free() noexcept override {
    if (data_) munmap(data_, static_cast<std::size_t>(capacity_));
    data_ = nullptr;
    length_ = capacity_ = offset_ = 0;
    return S_OK;
  }

 private:
  BYTE* data_ = nullptr;
  INT length_ = 0;
  INT capacity_ = 0;
  INT offset_ = 0;
};

}  // namespace

HRESULT CreateByteBuffer(IByteBuffer** out, INT size) {
  return platform::CreateComObject<CByteBuffer, IByteBuffer>(
      out, [size](CByteBuffer& buffer) { return buffer.Allocate(size); });
}
