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

  BYTE* GetPointer() override;
  INT GetLength() override;
  INT GetCapacity() override;
  HRESULT SetOffset(INT offset) override;
  INT GetOffset() override;
  HRESULT SetLength(INT length) override;
  HRESULT Allocate(INT length) override;
  void Free() override;
  HRESULT Clone(IRovaBuffer** out) override;
  HRESULT CopyTo(IRovaBuffer* destination) override;

 private:
  const INT alignment_;
  CRovaLog log_;
  std::unique_ptr<BYTE[]> storage_;
  BYTE* data_ = nullptr;
  INT length_ = 0;
  INT capacity_ = 0;
  INT offset_ = 0;
};
