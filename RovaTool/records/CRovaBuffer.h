#pragma once

#include <memory>

#include "RovaBuffer.h"
#include "common/log/RovaLog.h"
#include "platform/com/ComObject.h"

class CRovaBuffer final : public platform::ComObject<IRovaBuffer> {
 public:
  // Alignments from 1 to 256 are used as given; any other becomes 16.
  [[nodiscard]] static HRESULT Create(IRovaBuffer** out, INT size, INT alignment, IRovaLogger* logger);

  CRovaBuffer(INT alignment, IRovaLogger* logger);

  BYTE* GetPointer() noexcept override;
  INT GetLength() noexcept override;
  INT GetCapacity() noexcept override;
  HRESULT SetOffset(INT offset) noexcept override;
  INT GetOffset() noexcept override;
  HRESULT SetLength(INT length) noexcept override;
  HRESULT Allocate(INT length) noexcept override;
  void Free() noexcept override;
  HRESULT Clone(IRovaBuffer** out) noexcept override;
  HRESULT CopyTo(IRovaBuffer* destination) noexcept override;

 private:
  const INT alignment_;
  CRovaLog log_;
  // Owns the bytes; data_ points at the chosen start inside it and is null whenever this is empty.
  std::unique_ptr<BYTE[]> storage_;
  BYTE* data_ = nullptr;
  INT length_ = 0;
  // Never below length_; SetLength allocates again only to exceed it.
  INT capacity_ = 0;
  INT offset_ = 0;
};
