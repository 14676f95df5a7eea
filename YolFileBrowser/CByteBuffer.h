#pragma once
// An owned byte buffer of a fixed size behind IByteBuffer, made by
// CreateByteBuffer. The finder keeps its conditions' values in these.

#include <vector>

#include "YolByteBuffer.h"
#include "platform/com/ComObject.h"

// A buffer of size bytes, all zero. E_OUTOFMEMORY when memory runs out; out is
// written only on success.
HRESULT CreateByteBuffer(IByteBuffer** out, ULONG size);

class CByteBuffer final : public platform::ComObject<IByteBuffer> {
 public:
  explicit CByteBuffer(ULONG size) : bytes_(size) {}

  BYTE* GetData() override { return bytes_.data(); }
  ULONG GetSize() override { return static_cast<ULONG>(bytes_.size()); }

 private:
  std::vector<BYTE> bytes_;
};
