#pragma once
// An owned run of bytes of a fixed size, such as the value of a finder
// condition in its finder item's own layout.
//
// Threads: no lock; the bytes are written before the buffer is shared.

#include "platform/com/Unknown.h"

struct IByteBuffer : IUnknown {
  // The first byte; the buffer's bytes stay where they are while it lives.
  virtual BYTE* GetData() = 0;
  virtual ULONG GetSize() = 0;

 protected:
  ~IByteBuffer() = default;
};
PLATFORM_INTERFACE_ID(IByteBuffer, "68E50799-1BF1-42EC-9211-A034884169DE");
