#include "RovaTool/records/CRovaBuffer.h"

#include "RovaTool/records/CloneRecord.h"

#include <cstdint>
#include <cstring>
#include <new>
#include "platform/com/Boundary.h"

namespace {

INT EffectiveAlignment(INT alignment) { return alignment >= 1 && alignment <= 256 ? alignment : 16; }

}  // namespace

HRESULT CRovaBuffer::Create(IRovaBuffer** out, INT size, INT alignment, IRovaLogger* logger) {
  return platform::CreateComObject<CRovaBuffer>(
      out, [size](CRovaBuffer& buffer) { return buffer.Allocate(size); }, alignment, logger);
}

CRovaBuffer::CRovaBuffer(INT alignment, IRovaLogger* logger)
    : alignment_(EffectiveAlignment(alignment)), log_(logger) {}

BYTE* CRovaBuffer::GetPointer() noexcept { return data_ ? data_ + offset_ : nullptr; }

// An offset past the length leaves nothing visible, never a negative length.
INT CRovaBuffer::GetLength() noexcept { return length_ > offset_ ? length_ - offset_ : 0; }

INT CRovaBuffer::GetCapacity() noexcept { return capacity_; }

HRESULT CRovaBuffer::SetOffset(INT offset) noexcept {
  // The visible content would start before the storage.
  if (offset < 0) return E_INVALIDARG;
  offset_ = offset;
  return S_OK;
}

INT CRovaBuffer::GetOffset() noexcept { return offset_; }

HRESULT CRovaBuffer::SetLength(INT length) noexcept {
  if (length < 0) return E_INVALIDARG;
  if (length > capacity_) return Allocate(length);
  offset_ = 0;
  length_ = length;
  return S_OK;
}

HRESULT CRovaBuffer::Allocate(INT length) noexcept try {
  if (length < 0) return E_INVALIDARG;
  Free();
  const std::size_t bytes = static_cast<std::size_t>(length) + static_cast<std::size_t>(alignment_) - 1;
  storage_.reset(new (std::nothrow) BYTE[bytes]);
  if (!storage_) return E_OUTOFMEMORY;
  const auto address = reinterpret_cast<std::uintptr_t>(storage_.get());
  const auto mask = static_cast<std::uintptr_t>(alignment_) - 1;
  data_ = storage_.get() + (((address + mask) & ~mask) - address);
  length_ = capacity_ = length;
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

void CRovaBuffer::Free() noexcept {
  storage_.reset();
  data_ = nullptr;
  length_ = capacity_ = offset_ = 0;
}

HRESULT CRovaBuffer::Clone(IRovaBuffer** out) noexcept try {
  return CloneRecord<IRovaBuffer>(
      this, out, [this](IRovaBuffer** copy) { return Create(copy, capacity_, alignment_, log_.Get()); });
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CRovaBuffer::CopyTo(IRovaBuffer* destination) noexcept {
  if (!destination) return E_POINTER;
  const INT length = GetLength();
  // Taken before SetLength, which drops the offset when the destination is
  // this buffer; the storage itself stays, so the bytes move to the front.
  const BYTE* source = GetPointer();
  const HRESULT hr = destination->SetLength(length);
  if (FAILED(hr)) return hr;
  if (length > 0) std::memmove(destination->GetPointer(), source, static_cast<std::size_t>(length));
  return S_OK;
}

PLATFORM_EXPORT HRESULT CreateRovaBuffer(IRovaBuffer** out, INT size, IRovaLogger* logger) {
  return CRovaBuffer::Create(out, size, 16, logger);
}
